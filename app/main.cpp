#include <QApplication>
#include <QIcon>

#include <memory>

#include "editor/Unit1.h"
#include "platform/exceptions.h"
#include "platform/instancelock.h"
#include "widgets/appsetup.h"
#include "widgets/errorreport.h"
#include "widgets/msgbox.h"

// No command line is read; every path that returns returns 0.
int main(int argc, char** argv) {
  // Qt needs its application object before any message box, the refusal's included. Nothing in
  // here touches the settings store or a save file.
  QApplication app(argc, argv);
  velstora::SetUpApplication(app);
  app.setWindowIcon(QIcon(QStringLiteral(":/app/icons/velstora-128.png")));

  // Held until the process ends; testing and taking it is one step, so of two copies started
  // together only one runs. A lock that cannot be made at all lets this copy run unmarked.
  const velstora::InstanceLock lock("AppMutex");
  if (lock.State() == velstora::InstanceLock::HeldByAnother) {
    velstora::ShowMessage("すでに起動しています");
    return 0;
  }

  try {
    const auto Form1 = std::make_unique<TForm1>();
    QObject::connect(Form1.get(), &TForm::Closed, &app, &QCoreApplication::quit);
    Form1->show();
    QApplication::exec();
  } catch (const Exception& error) {
    velstora::ShowErrorReport(error);
  }
  return 0;
}
