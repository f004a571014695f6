#pragma once

class QApplication;
class QCoreApplication;

namespace velstora {

// Font substitutions for the Japanese faces the windows ask for, and Qt's own Japanese
// translation, so that standard buttons and dialogs read as a Japanese user expects.
void SetUpApplication(QApplication& app);

// Qt's own Japanese translation alone (buttons, dialogs, the command line's help), whatever the
// locale of the machine.
void InstallQtTranslation(QCoreApplication& app);

}  // namespace velstora
