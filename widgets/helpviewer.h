#pragma once

#include <QRect>
#include <QSize>

#include <string>
#include <vector>

class QWidget;

namespace velstora {

// Opens the help file at the topic with the given context number, in our own viewer window,
// beside the owner. A bare name is looked for in the folders HelpFolders() gives; a missing
// file is reported by the viewer in the program's message box. Escape closes the viewer.
void ShowHelp(QWidget* owner, const std::string& helpFile, int context);

// The folders a bare help file name is looked for in, in that order, for a program in
// programFolder: the data folder of the installation the program is part of (../share/velstora
// beside its bin/), wherever it was installed or moved to; the program's own folder; the data
// folder it was configured for; the current folder.
std::vector<std::string> HelpFolders(const std::string& programFolder);
// The same for the running program.
std::vector<std::string> HelpFolders();

// The first folder's file of that name that exists; a name with a folder in it is taken as it
// stands. Empty when there is none.
std::string FindHelpFile(const std::string& helpFile, const std::vector<std::string>& folders);

// Where a viewer of the wanted size opens, on the screen's available area, beside the owner's
// outer bounds: to the right where it fits, else to the left, else narrowed to the roomier side.
// Only a screen with no room on either side makes it cover part of the owner. Without an owner
// (an empty rectangle) it is centred.
QRect HelpViewerBounds(const QRect& area, const QRect& owner, const QSize& wanted);

// The one viewer window, reused by every request; null until help has been shown.
QWidget* HelpViewerWindow();

}  // namespace velstora
