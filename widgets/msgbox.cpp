#include "widgets/msgbox.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

namespace {

// A message box that places itself in the middle of the screen, whatever window is active.
class CentredMessageBox : public QMessageBox {
 public:
  CentredMessageBox() { setObjectName(QStringLiteral("messageBox")); }

 protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QRect area = screen->geometry();
    const QRect outer = frameGeometry();
    move(area.center().x() - outer.width() / 2, area.center().y() - outer.height() / 2);
  }
};

int RunBox(const std::string& text, const std::string& caption, int flags) {
  CentredMessageBox box;
  box.setWindowTitle(QString::fromStdString(caption));
  // Messages carry file names and typed texts; never let them be read as markup.
  box.setTextFormat(Qt::PlainText);
  box.setText(QString::fromStdString(text));
  box.setWindowModality(Qt::ApplicationModal);

  // The icon is one value in bits 4 to 7, as the system's message box reads it.
  switch (flags & 0xF0) {
    case MB_ICONERROR:
      box.setIcon(QMessageBox::Critical);
      break;
    case MB_ICONQUESTION:
      box.setIcon(QMessageBox::Question);
      break;
    case 0x30:
      box.setIcon(QMessageBox::Warning);
      break;
    case 0x40:
      box.setIcon(QMessageBox::Information);
      break;
    default:
      box.setIcon(QMessageBox::NoIcon);
      break;
  }

  if ((flags & 0xF) == MB_YESNO) {
    QPushButton* yes = box.addButton(QMessageBox::Yes);
    QPushButton* no = box.addButton(QMessageBox::No);
    yes->setObjectName(QStringLiteral("yesButton"));
    no->setObjectName(QStringLiteral("noButton"));
    box.setDefaultButton(yes);
    // The close box and Escape answer No, as they do on the system's own question box.
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes ? IDYES : IDNO;
  }

  QPushButton* ok = box.addButton(QMessageBox::Ok);
  ok->setObjectName(QStringLiteral("okButton"));
  box.setDefaultButton(ok);
  box.setEscapeButton(ok);
  box.exec();
  return IDOK;
}

}  // namespace

namespace velstora {

std::string ApplicationTitle() {
  // Qt names the application after the program file; the title drops its extension.
  QString name = QCoreApplication::applicationName();
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot > 0) name.truncate(dot);
  return name.toStdString();
}

void ShowMessage(const std::string& text) {
  RunBox(text, ApplicationTitle(), MB_OK);
}

}  // namespace velstora

int ApplicationMessageBox(const std::string& text, const std::string& caption, int flags) {
  return RunBox(text, caption, flags);
}
