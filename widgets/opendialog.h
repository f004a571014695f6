#pragma once

#include <QObject>
#include <string>
#include <vector>

class QWidget;

// The file-open dialog: a plain file-name field, a filter of "description|pattern" pairs
// (patterns match names regardless of case), and a chosen file that need not exist.
class TOpenDialog : public QObject {
  Q_OBJECT

 public:
  explicit TOpenDialog(QWidget* owner = nullptr);

  std::string FileName;  // the name the dialog opens with, and the full path chosen
  std::string Filter;
  std::string InitialDir;  // where it opens when FileName names no folder; empty: the home folder
  // Folders offered in the side bar (below the system's places) and the history, newest first;
  // those that are gone are left out.
  std::vector<std::string> RecentFolders;

  // Runs the dialog modally. True when the user chose a name (then in FileName); on cancel
  // FileName is left as it was.
  bool Execute();

  // The folder the dialog opens in, as Execute would choose it now.
  std::string OpeningFolder() const;

 private:
  QWidget* FOwner;
};
