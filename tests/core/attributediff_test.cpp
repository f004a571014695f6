/*
 * Compares two save images and checks that each differing attribute is reported with its slot,
 * character, field and both values. Positions are worked out from the save layout, so the tests
 * follow it if records move.
 */
#include "core/attributediff.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/savelayout.h"

namespace velstora {
namespace {

// The result of RecordBase is dereferenced unchecked, so the character must be 0 to 5 and the slot
// 0 to 9.
std::size_t At(int32_t character, int32_t slot, std::size_t field) {
  return static_cast<std::size_t>(*RecordBase(character, slot) + SheetFields[field].AttributeIndex);
}

TEST(AttributeDifferences, NamesEachChangedAttributeInOrderAndNothingElse) {
  const std::vector<uint8_t> then(static_cast<std::size_t>(MinimumSaveSize) + 10, 7);
  std::vector<uint8_t> now = then;
  now[At(5, 9, 8)] = 200;  // the very last attribute
  now[At(0, 0, 0)] = 1;
  now[At(2, 3, 4)] = 0x80;
  // Field 0 sits at the start of the record, so this is byte 7 of its ten, which no field uses.
  now[At(2, 3, 0) + 7] = 99;  // the byte between the fields is no attribute
  now[0] = 42;                // nor is the header

  const auto differences = AttributeDifferences(now, then);
  ASSERT_EQ(differences.size(), 3u);
  const struct {
    int32_t Slot, Character;
    std::size_t Field;
    uint8_t Now;
  } expected[] = {{0, 0, 0, 1}, {3, 2, 4, 0x80}, {9, 5, 8, 200}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(differences[i].Slot, expected[i].Slot);
    EXPECT_EQ(differences[i].Character, expected[i].Character);
    EXPECT_EQ(differences[i].Field, expected[i].Field);
    EXPECT_EQ(differences[i].Now, expected[i].Now);
    EXPECT_EQ(differences[i].Then, uint8_t{7});
  }
  EXPECT_TRUE(AttributeDifferences(then, then).empty());
}

TEST(AttributeDifferences, AShortImageHoldsNoValueWhereItEnds) {
  const std::vector<uint8_t> save(static_cast<std::size_t>(MinimumSaveSize), 3);
  // Used as a length, this position makes the record's first attribute the first byte missing, so
  // the whole record lacks a value.
  const std::vector<uint8_t> cut(At(5, 9, 0), 3);  // ends just before slot 10's last record
  const auto differences = AttributeDifferences(save, cut);
  // The bytes both images hold are all 3, so just the nine fields of the cut record differ.
  ASSERT_EQ(differences.size(), FieldCount);
  EXPECT_EQ(differences.front().Character, 5);
  EXPECT_EQ(differences.front().Now, uint8_t{3});
  EXPECT_FALSE(differences.front().Then.has_value());
}

}  // namespace
}  // namespace velstora
