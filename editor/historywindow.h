#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/attributediff.h"
#include "core/history.h"
#include "core/outcome.h"

class QLabel;
class QListWidget;
class QPushButton;
class QTreeWidget;

namespace velstora {

// What the history window needs of the editor that opens it.
struct HistorySource {
  std::string SaveName;                             // the open save
  std::function<std::vector<uint8_t>()> OpenImage;  // what the editor shows of it now
  // Brings a generation back through the editor's save session; nothing when the player chose
  // not to (unwritten edits).
  std::function<std::optional<Outcome>(const GenerationPick&)> Restore;
};

// The open save's generations, newest first, what each differs in from the open image, and the
// button that brings one back.
class HistoryWindow : public QDialog {
  Q_OBJECT

 public:
  HistoryWindow(HistorySource source, QWidget* parent = nullptr);

  QTreeWidget* GenerationList;
  QListWidget* DifferenceList;
  QLabel* Message;
  QPushButton* RestoreButton;
  QPushButton* CloseButton;

  // Lists the history again, against the image as the editor shows it now.
  void Refresh();

 private:
  struct Row {
    Generation Info;
    std::optional<std::vector<AttributeDifference>> Differences;  // none: unreadable
    std::string Failure;
  };
  void ShowDifferences();
  void RestoreChosen();

  HistorySource FSource;
  std::vector<Row> FRows;
};

}  // namespace velstora
