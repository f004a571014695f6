#pragma once

class QApplication;

namespace velstora {

// Font substitutions for the Japanese faces the windows ask for, and Qt's own Japanese
// translation, so that standard buttons and dialogs read as a Japanese user expects.
void SetUpApplication(QApplication& app);

}  // namespace velstora
