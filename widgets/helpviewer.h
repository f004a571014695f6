#pragma once

#include <string>
#include <vector>

class QWidget;

namespace velstora {

// Opens the help file at the topic with the given context number, in our own viewer window.
// A bare name is looked for beside the program, then in the installed data folder, then in the
// current folder; a missing file is reported by the viewer in its own message box.
void ShowHelp(QWidget* owner, const std::string& helpFile, int context);

// The folders a bare help file name is looked for in, in that order.
std::vector<std::string> HelpFolders();

// The first folder's file of that name that exists; a name with a folder in it is taken as it
// stands. Empty when there is none.
std::string FindHelpFile(const std::string& helpFile, const std::vector<std::string>& folders);

// The one viewer window, reused by every request; null until help has been shown.
QWidget* HelpViewerWindow();

}  // namespace velstora
