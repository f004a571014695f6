#include <QApplication>
#include <QPushButton>
#include <QWidget>

#include <cstring>

// The smallest Qt window program: what any Qt program pays to show its first window, to set
// velstora's start-up and memory against. With "text" it also shows one captioned button, so
// the cost of Qt's font database, which the first text on a window brings in, is measured apart.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("barewindow"));
  window.resize(401, 311);
  if (argc > 1 && std::strcmp(argv[1], "text") == 0) {
    auto* button = new QPushButton(QStringLiteral("ファイル読み込み"), &window);
    // Sized to its caption when shown, as a laid-out control is: this measures the font.
    button->move(287, 76);
  }
  window.show();
  return QApplication::exec();
}
