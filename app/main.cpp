#include <QApplication>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QTimer>

#include <cstdio>
#include <memory>

#include "app/commandline.h"
#include "app/handoverreceiver.h"
#include "app/messages.h"
#include "base/exceptions.h"
#include "editor/Unit1.h"
#include "platform/cliargs.h"
#include "platform/handover.h"
#include "platform/instancelock.h"
#include "widgets/appsetup.h"
#include "widgets/errorreport.h"
#include "widgets/msgbox.h"

namespace {

const char* const InstanceName = "AppMutex";

}  // namespace

// velstora [FILE]: every path that shows a window returns 0; a command line it cannot follow
// returns 2, and no display 1, without one.
int main(int argc, char** argv) {
  // Read before any Qt object, which would abort without a display, and before the lock, so that
  // the answers come in a terminal without one and while a copy runs.
  const auto request =
      velstora::app::ReadStartArguments(velstora::CommandLineArguments(argc, argv));
  if (request.ExitCode) return *request.ExitCode;
  if (request.Help || request.Version) return velstora::app::AnswerOnTerminal(argc, argv, request);
  if (!velstora::app::DisplayAvailable(request)) {
    std::fputs((std::string(velstora::app::NoDisplayText) + '\n').c_str(), stderr);
    return velstora::app::ExitNoDisplay;
  }

  // Qt needs its application object before any message box, the refusal's included. Nothing in
  // here touches the settings store or a save file.
  QApplication app(argc, argv);
  velstora::SetUpApplication(app);
  // The PNG's pixels as a bitmap: read without a PNG decoder, which would cost every start a
  // tenth of a megabyte of memory. The reader, and the buffer it reads through, go as soon as
  // the picture is read.
  app.setWindowIcon(QIcon(QPixmap::fromImage([] {
    QImageReader icon(QStringLiteral(":/app/icons/velstora-128.bmp"), "BMP");
    icon.setAutoDetectImageFormat(false);
    return icon.read();
  }())));

  // Held until the process ends; testing and taking it is one step, so of two copies started
  // together only one runs. A lock that cannot be made at all lets this copy run unmarked.
  const velstora::InstanceLock lock(InstanceName);
  if (lock.State() == velstora::InstanceLock::HeldByAnother) {
    // The running copy raises its window, and reads the file as its read command would.
    velstora::HandOver message;
    if (request.File) message = {velstora::HandOver::Open, *request.File};
    const bool handed = velstora::SendHandOver(InstanceName, message);
    if (!handed || !request.File) velstora::ShowMessage(velstora::app::AlreadyRunningText);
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
    // Only the copy that holds the lock listens; the listener goes before the window.
    velstora::app::HandOverReceiver receiver(*Form1);
    const velstora::HandOverListener listener(
        InstanceName, [&receiver](velstora::HandOver handed) { receiver.Post(std::move(handed)); });
    QApplication::exec();
  } catch (const standin::Exception& error) {
    velstora::ShowErrorReport(error);
  }
  return 0;
}
