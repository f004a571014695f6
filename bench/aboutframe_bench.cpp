#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTimer>

#include <cstdlib>

#include "about/Aboutman.h"
#include "tests/support/tempdir.h"
#include "widgets/appsetup.h"

// One frame of the About box's credits on the real box, which rewrites only the rows that change
// between frames, set beside the same frame written whole: the background copied and every credit
// line drawn twice (shadow and text). The shown benchmark also lets the box repaint itself, as
// each tick does on the screen.

namespace {

void BM_AboutFrame(benchmark::State& state) {
  TfrmAboutMan box(nullptr);
  box.Timer1->stop();  // the ticks are ours to give
  for (auto _ : state) {
    box.Timer1Timer();
    benchmark::DoNotOptimize(box.ScrollPos());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AboutFrame);

// The frame at the box's offset written whole on a canvas of the area's size, as it would be with
// nothing kept between ticks; the offset runs as the box's does.
void BM_AboutFrameWrittenWhole(benchmark::State& state) {
  TfrmAboutMan box(nullptr);
  box.Timer1->stop();
  TImage canvas(nullptr);
  canvas.resize(box.pbxView->size());
  canvas.Font = box.pbxView->Font;
  canvas.BrushClear = true;
  const QStringList lines = box.Memo1->Lines();
  const int pitch = std::abs(canvas.Font.pixelSize()) + 4;
  int offset = 0;
  for (auto _ : state) {
    canvas.SetBkMode(true);
    canvas.CopyRect(QRect(QPoint(0, 0), canvas.size()), box.imgBack->Picture);
    canvas.SetBkMode(false);
    for (int i = 0; i < lines.size(); ++i) {
      const int y = pitch * i + offset;
      canvas.FontColor = QColor(128, 128, 128);
      canvas.TextOut(23, y + 3, lines[i]);
      canvas.FontColor = Qt::black;
      canvas.TextOut(20, y, lines[i]);
    }
    if (--offset < -(static_cast<int>(lines.size()) * pitch)) offset = 0;
    benchmark::DoNotOptimize(canvas.Picture.constBits());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AboutFrameWrittenWhole);

void BM_AboutFrameShown(benchmark::State& state) {
  TfrmAboutMan box(nullptr);
  box.Timer1->stop();
  box.show();
  QCoreApplication::processEvents();
  for (auto _ : state) {
    box.Timer1Timer();
    QCoreApplication::processEvents();
  }
  box.hide();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AboutFrameShown);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // The box restores and stores its placement: keep that away from the user's own settings.
  const velstora::testing::TempDir config;
  setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  velstora::SetUpApplication(app);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
