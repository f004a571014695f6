#include <QApplication>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QTimer>

#include <memory>

#include "app/commandline.h"
#include "app/messages.h"
#include "editor/Unit1.h"
#include "platform/exceptions.h"
#include "platform/instancelock.h"
#include "widgets/appsetup.h"
#include "widgets/errorreport.h"
#include "widgets/msgbox.h"

// velstora [FILE]: every path that shows a window returns 0; a command line it cannot follow
// returns 2 without one.
int main(int argc, char** argv) {
  // Answered before the QApplication, which needs a display, and before the lock, so that they
  // work in a terminal without one and while a copy runs.
  if (const auto answered = velstora::app::AnswerOnTerminal(argc, argv)) return *answered;

  // Qt needs its application object before any message box, the refusal's included. Nothing in
  // here touches the settings store or a save file.
  QApplication app(argc, argv);
  velstora::SetUpApplication(app);
  QImageReader icon(QStringLiteral(":/app/icons/velstora-128.png"), "PNG");
  icon.setAutoDetectImageFormat(false);
  app.setWindowIcon(QIcon(QPixmap::fromImage(icon.read())));
  const auto request = velstora::app::ReadStartArguments(QApplication::arguments());
  if (request.ExitCode) return *request.ExitCode;

  // Held until the process ends; testing and taking it is one step, so of two copies started
  // together only one runs. A lock that cannot be made at all lets this copy run unmarked.
  const velstora::InstanceLock lock("AppMutex");
  if (lock.State() == velstora::InstanceLock::HeldByAnother) {
    velstora::ShowMessage(velstora::app::AlreadyRunningText);
    return 0;
  }

  try {
    const auto Form1 = std::make_unique<TForm1>();
    QObject::connect(Form1.get(), &TForm::Closed, &app, &QCoreApplication::quit);
    Form1->show();
    // Read once the window is up and the loop runs, as if the read button's dialog had chosen it.
    if (request.File) {
      QTimer::singleShot(0, Form1.get(), [&Form1, &request] {
        velstora::Guarded([&] { Form1->OpenFile(*request.File); });
      });
    }
    QApplication::exec();
  } catch (const Exception& error) {
    velstora::ShowErrorReport(error);
  }
  return 0;
}
