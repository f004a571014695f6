#pragma once

#include <QObject>
#include <QTimer>

#include <deque>
#include <string>

#include "platform/handover.h"

class TForm1;

namespace velstora::app {

// Takes what a second start hands over, from the listener's thread, to the window's: raises the
// window and reads a handed file as the read command reads a chosen one. While a dialog is open
// the file waits for it to close, so no question is asked over another.
class HandOverReceiver : public QObject {
  Q_OBJECT

 public:
  explicit HandOverReceiver(TForm1& window);

  // Safe from any thread.
  void Post(HandOver message);

 private:
  void Deliver(const HandOver& message);
  void ReadWaiting();

  TForm1& FWindow;
  std::deque<std::string> FWaiting;
  QTimer FRetry;
};

}  // namespace velstora::app
