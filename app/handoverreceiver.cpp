/*
 * Brings messages from another thread into the window's own and reads the handed files one by one
 * in order of arrival. Post queues a call that the receiver's event loop runs as Deliver, which
 * appends to FWaiting and lets ReadWaiting empty it. FWaiting needs no lock because Post never
 * touches it.
 */
#include "app/handoverreceiver.h"

#include <QApplication>
#include <QMetaObject>
#include <QWidget>

#include <utility>

#include "editor/Unit1.h"
#include "widgets/errorreport.h"

namespace velstora::app {

namespace {

// Clears only the minimized bit, so a maximized window comes back maximized.
void Raise(QWidget& window) {
  if (window.isMinimized()) window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
  window.show();
  window.raise();
  window.activateWindow();
}

}  // namespace

HandOverReceiver::HandOverReceiver(TForm1& window) : FWindow(window) {
  FRetry.setInterval(200);
  connect(&FRetry, &QTimer::timeout, this, &HandOverReceiver::ReadWaiting);
}

void HandOverReceiver::Post(HandOver message) {
  QMetaObject::invokeMethod(
      this, [this, message = std::move(message)] { Deliver(message); }, Qt::QueuedConnection);
}

void HandOverReceiver::Deliver(const HandOver& message) {
  QWidget* modal = QApplication::activeModalWidget();
  Raise(modal != nullptr ? *modal : static_cast<QWidget&>(FWindow));
  if (message.Kind != HandOver::Open) return;
  FWaiting.push_back(message.File);
  ReadWaiting();
}

void HandOverReceiver::ReadWaiting() {
  // A dialog open now (a question, the file dialog, the About box) keeps its own answer.
  if (QApplication::activeModalWidget() != nullptr) {
    FRetry.start();
    return;
  }
  FRetry.stop();
  while (!FWaiting.empty() && QApplication::activeModalWidget() == nullptr) {
    // Taken off the queue before the read: a dialog opened by OpenFile may run ReadWaiting again
    // from its event loop.
    const std::string file = std::move(FWaiting.front());
    FWaiting.pop_front();
    velstora::Guarded([&] { FWindow.OpenFile(file); });
  }
  if (!FWaiting.empty()) FRetry.start();
}

}  // namespace velstora::app
