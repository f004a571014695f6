#include "bench/repaintfloor.h"

#include <QApplication>
#include <QTimer>

// The floor window alone, ticking as the About box does (every 100 ms), for figures.sh to set the
// box's share of a core against.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  velstora::bench::RepaintFloor window;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, &window, [&window] { window.Tick(); });
  timer.start(100);
  window.show();
  return QApplication::exec();
}
