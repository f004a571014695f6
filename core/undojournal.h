#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/savelayout.h"

namespace velstora {

// The attribute bytes of one record before and after one stored change.
struct RecordChange {
  int32_t Character = 0;
  int32_t Slot = 0;
  std::array<uint8_t, FieldCount> Before{};
  std::array<uint8_t, FieldCount> After{};
};

// Every change stored into the image of one open save, to be taken back and done again in
// order, whatever record each went to. A new change drops what was undone.
class UndoJournal {
 public:
  // Records a store; one that changed no byte is no change.
  void Stored(const RecordChange& change);
  // The change to take back (its Before goes into the image), or none.
  std::optional<RecordChange> Undo();
  // The change to do again (its After goes into the image), or none.
  std::optional<RecordChange> Redo();
  bool CanUndo() const { return !FDone.empty(); }
  bool CanRedo() const { return !FUndone.empty(); }
  // A new save opened (or the file restored): nothing before it can be taken back.
  void Clear();

 private:
  std::vector<RecordChange> FDone;
  std::vector<RecordChange> FUndone;
};

}  // namespace velstora
