// The history window of a save with 20 generations, from the Ctrl+H key press to the window
// shown and painted: the real window (the history listed, each generation read and compared with
// the open image), beside the floor under it: a bare window whose Ctrl+H shows a dialog with the
// same 20 rows of fixed text, nothing read. Prints both times, their ratio and the goal.
#include <stdlib.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QShortcut>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/ratioreporter.h"
#include "components/zebbkup.h"
#include "components/zebfileio.h"
#include "core/savesession.h"
#include "editor/Unit1.h"
#include "platform/fileops.h"
#include "tests/support/tempdir.h"
#include "widgets/appsetup.h"

namespace {

constexpr int Generations = 20;
constexpr std::size_t SaveSize = 306700;

// A save whose history holds 20 generations, the original among them: 20 writes of the session.
std::string SaveWithHistory(const std::string& folder) {
  const std::string save = folder + "/KOUKAI2.DAT";
  std::vector<unsigned char> bytes(SaveSize);
  for (std::size_t i = 0; i < SaveSize; ++i) bytes[i] = static_cast<unsigned char>(i * 131 >> 3);
  velstora::AtomicReplaceFile(save, bytes.data(), bytes.size());
  TZebFileDump image;
  velstora::SaveSession session(image);
  if (!session.Open(save).Ok()) std::abort();
  for (int i = 0; i < Generations; ++i) {
    image.Offset = 3426 + 33659 * (i % 10);
    image.WriteByte(static_cast<uint8_t>(i + 1), i / 10);
    if (!session.Write().Ok()) std::abort();
  }
  return save;
}

void Activate(QWidget& window) {
  window.show();
  window.activateWindow();
  while (QApplication::activeWindow() != &window) QApplication::processEvents();
}

// Presses Ctrl+H on window and returns the time until the modal window it opens is painted;
// then closes that window.
double SecondsToShown(QWidget& window) {
  using Clock = std::chrono::steady_clock;
  Clock::time_point shown;
  // A zero timer runs in the modal window's own loop, once its showing is done.
  auto* timer = new QTimer;
  timer->setInterval(0);
  QObject::connect(timer, &QTimer::timeout, [&shown, timer] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible()) return;
    modal->repaint();
    shown = Clock::now();
    timer->stop();
    timer->deleteLater();
    modal->close();
  });
  timer->start();
  const auto pressed = Clock::now();
  QTest::keyClick(&window, Qt::Key_H, Qt::ControlModifier);
  if (shown == Clock::time_point{}) {
    std::fprintf(stderr, "Ctrl+H opened no window\n");
    std::exit(1);
  }
  // The window has the keys again before the next press, as it has for a person.
  Activate(window);
  return std::chrono::duration<double>(shown - pressed).count();
}

void BM_HistoryWindow(benchmark::State& state, const std::string& save) {
  TForm1 window;
  window.OpenFile(save);
  Activate(window);
  for (auto _ : state) state.SetIterationTime(SecondsToShown(window));
}

// The floor: a dialog with the same rows and columns, its texts fixed.
void BM_FixedRowsDialog(benchmark::State& state) {
  QWidget window;
  window.resize(401, 311);
  QShortcut shortcut(QKeySequence(Qt::ControlModifier | Qt::Key_H), &window);
  QObject::connect(&shortcut, &QShortcut::activated, [&window] {
    QDialog dialog(&window);
    auto* list = new QTreeWidget(&dialog);
    list->setHeaderLabels({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                           QStringLiteral("4"), QString()});
    for (int i = 0; i < Generations; ++i)
      list->addTopLevelItem(
          new QTreeWidgetItem({QString::number(i), QStringLiteral("2027/01/02 03:04:05"),
                               QStringLiteral("306700"), QString::number(i), QString()}));
    (new QVBoxLayout(&dialog))->addWidget(list);
    dialog.resize(480, 420);
    dialog.exec();
  });
  Activate(window);
  for (auto _ : state) state.SetIterationTime(SecondsToShown(window));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Settings, data and the lock away from the user's own.
  const velstora::testing::TempDir folders;
  for (const char* name : {"config", "data", "runtime"})
    std::filesystem::create_directory(folders.path() / name);
  std::filesystem::permissions(folders.path() / "runtime", std::filesystem::perms::owner_all);
  setenv("XDG_CONFIG_HOME", (folders / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (folders / "data").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (folders / "runtime").c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  velstora::SetUpApplication(app);
  const std::string save = SaveWithHistory(folders.path());

  benchmark::RegisterBenchmark("BM_HistoryWindow", BM_HistoryWindow, save)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_FixedRowsDialog", BM_FixedRowsDialog)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  velstora::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto window = reporter.times.find("BM_HistoryWindow/manual_time");
  const auto floor = reporter.times.find("BM_FixedRowsDialog/manual_time");
  if (window != reporter.times.end() && floor != reporter.times.end() && floor->second > 0)
    std::printf(
        "history window of %d generations after Ctrl+H: %.1f ms; the floor (same rows, nothing "
        "read): %.1f ms; ratio %.2f (goal: at most 50 ms)\n",
        Generations, window->second * 1e3, floor->second * 1e3, window->second / floor->second);
  benchmark::Shutdown();
  return 0;
}
