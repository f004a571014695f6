/*
 * Checks that the journal keeps one undo order shared by all records, hands changes back newest
 * first and redoes them oldest first.
 */
#include "core/undojournal.h"

#include <gtest/gtest.h>

namespace velstora {
namespace {

// Fills each side with one repeated byte, so equal arguments make a change that alters nothing.
RecordChange Change(int32_t character, int32_t slot, uint8_t before, uint8_t after) {
  RecordChange change{character, slot, {}, {}};
  change.Before.fill(before);
  change.After.fill(after);
  return change;
}

TEST(UndoJournal, TakesBackAndRedoesInOrderAcrossRecords) {
  UndoJournal journal;
  journal.Stored(Change(0, 1, 1, 2));
  journal.Stored(Change(3, 4, 5, 6));
  journal.Stored(Change(0, 1, 2, 2));  // stored but unchanged: nothing to take back

  auto undone = journal.Undo();
  ASSERT_TRUE(undone);
  EXPECT_EQ(undone->Character, 3);
  EXPECT_EQ(undone->Slot, 4);
  undone = journal.Undo();
  ASSERT_TRUE(undone);
  EXPECT_EQ(undone->Slot, 1);
  EXPECT_FALSE(journal.Undo());

  // Both changes are undone by now, so the older one, 1 to 2, returns first and slot 4 still
  // waits.
  auto redone = journal.Redo();
  ASSERT_TRUE(redone);
  EXPECT_EQ(redone->Slot, 1);
  EXPECT_EQ(redone->After[0], 2);
  EXPECT_TRUE(journal.CanRedo());
}

TEST(UndoJournal, ANewChangeOrAClearDropsWhatWasUndone) {
  UndoJournal journal;
  journal.Stored(Change(0, 0, 1, 2));
  journal.Undo();
  // Storing for character 1 also discards the undone change of character 0.
  journal.Stored(Change(1, 0, 1, 3));
  EXPECT_FALSE(journal.Redo());
  EXPECT_TRUE(journal.CanUndo());
  journal.Clear();
  EXPECT_FALSE(journal.CanUndo());
  EXPECT_FALSE(journal.Undo());
}

}  // namespace
}  // namespace velstora
