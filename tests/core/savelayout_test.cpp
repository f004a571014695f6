/*
 * Pins the byte positions of character records in a save against literal numbers, so a changed
 * constant or formula shows up here. Record bases are checked first, then the attribute offsets
 * and captions laid over them, and last the smallest file size that holds them all.
 */
#include "core/savelayout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

namespace velstora {
namespace {

TEST(RecordBase, KnownRecords) {
  const struct {
    int32_t character, slot, base;
  } cases[] = {
      {0, 0, 3426}, {1, 0, 3476}, {5, 0, 3676}, {0, 1, 37085}, {2, 3, 104503}, {5, 9, 306607},
  };
  // The last row, for example, is 3426 + 50 * 5 + 33659 * 9 = 306607.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.character << "," << c.slot);
    EXPECT_EQ(RecordBase(c.character, c.slot), c.base);
  }
}

// The 60 records: 50 bytes apart within a slot, 33659 apart across slots, and no two share a byte.
TEST(RecordBase, AllSixtyRecordsAreEvenlyPlacedAndApart) {
  std::set<int32_t> used;
  for (int32_t slot = 0; slot < SlotCount; ++slot) {
    for (int32_t character = 0; character < CharacterCount; ++character) {
      const auto base = RecordBase(character, slot);
      ASSERT_TRUE(base.has_value());
      EXPECT_EQ(*base, 3426 + 50 * character + 33659 * slot);
      // A record spans offsets 0 to 9; insert reports false for a byte that an earlier record
      // already claimed.
      for (int32_t i = 0; i < 10; ++i) EXPECT_TRUE(used.insert(*base + i).second);
    }
  }
  EXPECT_EQ(*used.begin(), 3426);
  EXPECT_EQ(*used.rbegin(), 306616);
}

TEST(RecordBase, NoRecordOutsideTheRanges) {
  const int32_t characters[] = {INT32_MIN, -1, 6, 7, INT32_MAX};
  const int32_t slots[] = {INT32_MIN, -1, 10, 11, INT32_MAX};
  // The partner runs past both ends of each range, so one bad argument must be enough for no
  // result, even beside a valid one.
  for (int32_t partner = -1; partner <= 10; ++partner) {
    for (auto c : characters) EXPECT_FALSE(RecordBase(c, partner)) << c << "," << partner;
    for (auto s : slots) EXPECT_FALSE(RecordBase(partner, s)) << partner << "," << s;
  }
}

TEST(SheetFields, CaptionsAndAttributeBytesInBoxOrder) {
  const struct {
    std::string caption;
    int32_t index;
  } expected[] = {
      {"統制率", 0}, {"航海術", 1}, {"知識", 2},     {"直感", 3},     {"勇気", 4},
      {"剣技", 5},   {"魅力", 6},   {"航海ﾚﾍﾞﾙ", 8}, {"戦術ﾚﾍﾞﾙ", 9},
  };
  // Stops the test on a count mismatch, since the loop would otherwise index past the end of
  // expected.
  ASSERT_EQ(SheetFields.size(), std::size(expected));
  for (std::size_t i = 0; i < SheetFields.size(); ++i) {
    EXPECT_EQ(SheetFields[i].Caption, expected[i].caption) << i;
    EXPECT_EQ(SheetFields[i].AttributeIndex, expected[i].index) << i;
  }
}

TEST(CharacterCaptions, TabCaptionsInCharacterOrder) {
  const std::string expected[] = {"ジョアン",   "カタリーナ", "オットー",
                                  "エルネスト", "ピエトロ",   "アル"};
  for (int32_t c = 0; c < CharacterCount; ++c) EXPECT_EQ(CharacterCaptions[c], expected[c]) << c;
}

TEST(SaveLayout, MinimumSaveSizeReachesPastTheLastAttribute) {
  // Last record's base, plus the highest attribute index, plus one to turn an offset into a size:
  // 306617.
  EXPECT_EQ(MinimumSaveSize, 306607 + 9 + 1);
  EXPECT_EQ(SheetFields.size(), FieldCount);
}

}  // namespace
}  // namespace velstora
