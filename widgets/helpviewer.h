#pragma once

#include <string>

class QWidget;

namespace velstora {

// Opens the help file at the topic with the given context number, in our own viewer window.
// A bare name is looked for beside the program, then in the installed data folder, then in the
// current folder; a missing file is reported by the viewer in its own message box.
void ShowHelp(QWidget* owner, const std::string& helpFile, int context);

}  // namespace velstora
