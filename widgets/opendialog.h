#pragma once

#include <QObject>
#include <string>

class QWidget;

// The file-open dialog: a plain file-name field, a filter of "description|pattern" pairs
// (patterns match names regardless of case), and a chosen file that need not exist.
class TOpenDialog : public QObject {
  Q_OBJECT

 public:
  explicit TOpenDialog(QWidget* owner = nullptr);

  std::string FileName;  // the name the dialog opens with, and the full path chosen
  std::string Filter;

  // Runs the dialog modally. True when the user chose a name (then in FileName); on cancel
  // FileName is left as it was.
  bool Execute();

 private:
  QWidget* FOwner;
};
