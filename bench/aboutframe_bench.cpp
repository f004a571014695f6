#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "about/Aboutman.h"
#include "bench/ratioreporter.h"
#include "bench/repaintfloor.h"
#include "tests/support/tempdir.h"
#include "widgets/appsetup.h"

// One frame of the About box's credits on the real box, which writes only the pixels that change
// between frames, set beside the same frame written whole: the background copied and every credit
// line drawn twice (shadow and text). Then the box shown, repainting itself as each tick does on
// the screen, side by side with the floor under it: a window that repaints the same area at the
// same rate and draws nothing. Those two run with cold caches at each tick, as at ten ticks a
// second among other programs; their ratio is printed at the end.

namespace {

// Between two ticks a tenth of a second passes in which other programs run: the caches are cold
// at each tick. Touching more memory than they hold, outside the timing, makes them so here.
void ColdCaches() {
  static std::vector<char> junk(64u << 20);
  static char value = 0;
  for (std::size_t i = 0; i < junk.size(); i += 64) junk[i] = ++value;
  benchmark::DoNotOptimize(junk.data());
}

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
    state.PauseTiming();
    ColdCaches();
    state.ResumeTiming();
    box.Timer1Timer();
    QCoreApplication::processEvents();
  }
  box.hide();
  state.SetItemsProcessed(state.iterations());
}
// Each iteration waits on the caches' emptying, outside the timing: a fixed count keeps it short.
BENCHMARK(BM_AboutFrameShown)->Iterations(1000);

// The floor under the shown frame: the same area repainted with nothing drawn.
void BM_RepaintFloorShown(benchmark::State& state) {
  velstora::bench::RepaintFloor floor;
  floor.show();
  QCoreApplication::processEvents();
  for (auto _ : state) {
    state.PauseTiming();
    ColdCaches();
    state.ResumeTiming();
    floor.Tick();
    QCoreApplication::processEvents();
  }
  floor.hide();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RepaintFloorShown)->Iterations(1000);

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
  velstora::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto& cpu = reporter.cpu_times;
  const auto box = cpu.find("BM_AboutFrameShown/iterations:1000");
  const auto floor = cpu.find("BM_RepaintFloorShown/iterations:1000");
  if (box != cpu.end() && floor != cpu.end() && floor->second > 0)
    std::printf("shown frame / repaint floor: %.3f (CPU %.1f us / %.1f us); goal <= 1.10\n",
                box->second / floor->second, box->second * 1e6, floor->second * 1e6);
  benchmark::Shutdown();
  return 0;
}
