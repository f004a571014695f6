#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTimer>

#include <cstdlib>

#include "about/Aboutman.h"
#include "tests/support/tempdir.h"
#include "widgets/appsetup.h"

// One frame of the About box's credits on the real box: the background copied, every credit line
// drawn twice (shadow and text). The second benchmark also lets the shown box repaint itself, as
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
