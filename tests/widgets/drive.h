#pragma once

// Drives widgets the way a user does, with real mouse and key events, and answers the modal
// dialogs and message boxes that a command opens while it runs.

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>

namespace velstora::testing {

inline void Click(QWidget* widget, QPoint at = QPoint(-1, -1)) {
  if (at == QPoint(-1, -1)) at = widget->rect().center();
  const QPointF local(at);
  const QPointF global(widget->mapToGlobal(at));
  QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  QApplication::sendEvent(widget, &release);
}

inline void Key(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                const QString& text = QString()) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  QApplication::sendEvent(widget, &press);
  QApplication::sendEvent(widget, &release);
}

// Replaces the box's text as typing it would, then leaves the caret at its end.
inline void Type(QLineEdit* edit, const QString& text) {
  edit->selectAll();
  edit->insert(text);
}

inline bool WaitFor(const std::function<bool()>& condition, int milliseconds = 5000) {
  QElapsedTimer clock;
  clock.start();
  while (!condition()) {
    if (clock.elapsed() > milliseconds) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// Answers each modal window as it appears, one step per window, in order. Every message box's
// text is kept; a window beyond the script is recorded as unexpected and dismissed.
class ModalScript {
 public:
  using Step = std::function<void(QWidget*)>;

  ModalScript() {
    FTimer.setInterval(10);
    QObject::connect(&FTimer, &QTimer::timeout, [this] { Tick(); });
    FTimer.start();
  }

  ModalScript& Then(Step step) {
    FSteps.push_back(std::move(step));
    return *this;
  }

  QStringList Messages;
  QStringList Captions;
  QStringList Unexpected;
  bool Done() const { return FSteps.empty(); }

 private:
  void Tick() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible()) return;
    for (const QPointer<QWidget>& seen : FSeen)
      if (seen == modal) return;
    FSeen << modal;
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      Messages << box->text();
      Captions << box->windowTitle();
    }
    if (FSteps.empty()) {
      Unexpected << QString::fromUtf8(modal->metaObject()->className()) + QStringLiteral(": ") +
                        (qobject_cast<QMessageBox*>(modal) ? Messages.last() : QString());
      modal->close();
      return;
    }
    Step step = std::move(FSteps.front());
    FSteps.pop_front();
    step(modal);
  }

  QTimer FTimer;
  std::deque<Step> FSteps;
  QList<QPointer<QWidget>> FSeen;
};

// Steps for the file dialog and the message boxes.
inline ModalScript::Step ChooseFile(const QString& path) {
  return [path](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    if (dialog == nullptr) return modal->close(), void();
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    // The dialog follows typing only while its name field has the focus.
    dialog->activateWindow();
    name->setFocus();
    WaitFor([name] { return name->hasFocus(); }, 2000);
    Type(name, path);
    Key(name, Qt::Key_Return);
  };
}

inline ModalScript::Step CancelDialog() {
  return [](QWidget* modal) { Key(modal, Qt::Key_Escape); };
}

inline ModalScript::Step PressButton(const char* objectName) {
  return [objectName](QWidget* modal) {
    auto* button = modal->findChild<QAbstractButton*>(QString::fromUtf8(objectName));
    if (button != nullptr)
      Click(button);
    else
      modal->close();
  };
}

inline ModalScript::Step PressOk() {
  return PressButton("okButton");
}

}  // namespace velstora::testing
