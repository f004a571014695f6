/*
 * Moves changes between two stacks, newest on top, and returns a copy whose bytes the caller must
 * put into the image.
 */
#include "core/undojournal.h"

namespace velstora {

void UndoJournal::Stored(const RecordChange& change) {
  // TForm1::RedoChange stores the shown record first; without this return, that store would empty
  // FUndone and leave nothing to redo.
  if (change.Before == change.After) return;
  FDone.push_back(change);
  FUndone.clear();
}

std::optional<RecordChange> UndoJournal::Undo() {
  if (FDone.empty()) return std::nullopt;
  RecordChange change = FDone.back();
  FDone.pop_back();
  FUndone.push_back(change);
  return change;
}

std::optional<RecordChange> UndoJournal::Redo() {
  if (FUndone.empty()) return std::nullopt;
  RecordChange change = FUndone.back();
  FUndone.pop_back();
  FDone.push_back(change);
  return change;
}

void UndoJournal::Clear() {
  FDone.clear();
  FUndone.clear();
}

}  // namespace velstora
