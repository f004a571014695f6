#include <QApplication>
#include <QWidget>

// The smallest Qt window program: what any Qt program pays to show its first window, to set
// velstora's start-up and memory against.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("barewindow"));
  window.resize(401, 311);
  window.show();
  return QApplication::exec();
}
