/*
 * Checks how one character record in a loaded save turns into nine texts and back. ShowRecord
 * reads attribute bytes as signed decimals, and StoreRecord parses the texts and writes their low
 * bytes at the same positions. The fixture keeps a byte model beside the image; tests change both
 * in step and then compare the two in full, so a write to a wrong position shows up. Both calls
 * move the image's Offset to the record, which the tests check as part of the contract.
 */
#include "core/charsheet.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "base/sysutils.h"
#include "core/savelayout.h"
#include "tests/support/tempdir.h"

namespace velstora {
namespace {

using velstora::testing::PatternBytes;
using velstora::testing::ReadBytes;
using velstora::testing::TempDir;
using velstora::testing::WriteBytes;

constexpr std::size_t SaveSize = 340000;

// A loaded save file and a model of what its image must hold.
class CharSheet : public ::testing::Test {
 protected:
  void SetUp() override {
    model = PatternBytes(SaveSize, 7);
    image.FileName = dir / "KOUKAI2.DAT";
    WriteBytes(image.FileName, model);
    ASSERT_TRUE(image.Load()) << image.ErrMsg;
  }

  // Changes image and model together, which keeps them comparable. Offset is reset to 0 to make
  // the position absolute, so a test that cares about Offset must set or check it after this call.
  void Poke(int32_t position, uint8_t value) {
    image.Offset = 0;
    image.WriteByte(value, position);
    model[static_cast<std::size_t>(position)] = value;
  }

  // ReadByte is signed, so the cast restores 0 to 255 for comparing with the model.
  uint8_t Peek(int32_t position) {
    image.Offset = 0;
    return static_cast<uint8_t>(image.ReadByte(position));
  }

  // Saves the image under another name and compares every byte with the model.
  void ExpectImageIsModel() {
    const std::string loaded = image.FileName;
    image.FileName = dir / "copy.DAT";
    ASSERT_TRUE(image.Save()) << image.ErrMsg;
    // The loaded name is put back so that a later Save in the test writes to the original file and
    // not to the copy.
    image.FileName = loaded;
    const auto saved = ReadBytes(dir / "copy.DAT");
    ASSERT_EQ(saved.size(), model.size());
    for (std::size_t i = 0; i < saved.size(); ++i) {
      if (saved[i] != model[i]) {
        ADD_FAILURE() << "byte " << i << " is " << int{saved[i]} << ", not " << int{model[i]};
        // Stops at the first difference, as one misplaced block could otherwise report thousands
        // of failures.
        return;
      }
    }
  }

  TempDir dir;
  TZebFileDump image;
  std::vector<unsigned char> model;
};

TEST_F(CharSheet, ShowRecordPutsEachFieldsByteAsSignedDecimal) {
  const int32_t base = *RecordBase(2, 3);
  const uint8_t bytes[10] = {0x00, 0x64, 0x7F, 0x80, 0xC8, 0xFF, 0x01, 0x55, 0x96, 0x2A};
  for (int32_t i = 0; i < 10; ++i) Poke(base + i, bytes[i]);

  SheetTexts texts;
  // Each text starts as a wrong value, so a field that ShowRecord skipped would be noticed.
  texts.fill("stale");
  ShowRecord(image, 2, 3, texts);
  // Fields 0 to 6 show bytes 0 to 6, and fields 7 and 8 show bytes 8 and 9. For example 0xC8 is
  // 200 - 256 = -56, and 0x96 is 150 - 256 = -106.
  const SheetTexts expected = {"0", "100", "127", "-128", "-56", "-1", "1", "-106", "42"};
  EXPECT_EQ(texts, expected);  // byte 7 (0x55 = 85) shows nowhere
  EXPECT_EQ(image.Offset, base);
  ExpectImageIsModel();
}

TEST_F(CharSheet, StoreRecordWritesTheLowEightBitsOfEachText) {
  // Blanks around a number are ignored, and $, x and 0X introduce hexadecimal. Values beyond a
  // byte are cut, not refused: 300 is 0x12C and stores 0x2C, -129 is 0xFFFFFF7F and stores 0x7F,
  // and -2147483647 is 0x80000001 and stores 0x01.
  const struct {
    std::string text;
    uint8_t byte;
  } cases[] = {
      {"0", 0x00},        {" 42 ", 0x2A},        {"+7", 0x07},         {"007", 0x07},
      {"-1", 0xFF},       {"255", 0xFF},         {"256", 0x00},        {"300", 0x2C},
      {"-56", 0xC8},      {"-129", 0x7F},        {"$1F", 0x1F},        {"x1f", 0x1F},
      {"0X1F", 0x1F},     {"$FFFFFFFF", 0xFF},   {"2147483647", 0xFF}, {"150", 0x96},
      {"\t-2\r\n", 0xFE}, {"-2147483647", 0x01},
  };
  int k = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Case 7, for instance, goes to character 1, slot 7, field 7. With 6 characters and 10 slots a
    // pair first repeats after 30 cases, so the 18 here each have a record of their own.
    const int32_t character = k % CharacterCount, slot = k % SlotCount;
    const std::size_t field = static_cast<std::size_t>(k) % SheetFields.size();
    ++k;
    SheetTexts texts = {"1", "2", "3", "4", "5", "6", "7", "8", "9"};
    texts[field] = c.text;
    StoreRecord(image, character, slot, texts);

    const int32_t base = *RecordBase(character, slot);
    EXPECT_EQ(image.Offset, base);
    for (std::size_t f = 0; f < SheetFields.size(); ++f) {
      // The other fields hold the texts 1 to 9, so field f is expected to store f + 1.
      const uint8_t byte = f == field ? c.byte : static_cast<uint8_t>(f + 1);
      model[static_cast<std::size_t>(base + SheetFields[f].AttributeIndex)] = byte;
    }
    SheetTexts shown;
    ShowRecord(image, character, slot, shown);
    // The text shown can differ from the one entered: 150 is stored as 0x96 and comes back as
    // -106.
    EXPECT_EQ(shown[field], standin::IntToStr(static_cast<int8_t>(c.byte)));
  }
  ExpectImageIsModel();  // byte 7 of each record and everything else as loaded

  // Written over the loaded file: same size, changed only where the model says.
  ASSERT_TRUE(image.Save()) << image.ErrMsg;
  EXPECT_EQ(ReadBytes(image.FileName), model);
}

TEST_F(CharSheet, StoreRecordStopsAtABadTextWithTheFieldsBeforeItWritten) {
  // The message quotes the text without its surrounding ASCII blanks, but a full-width space is
  // kept and full-width digits are refused. A sign before $ is refused as well, and $100000000
  // needs 33 bits.
  const struct {
    std::size_t field;
    std::string text, quoted;
  } cases[] = {
      {3, "abc", "abc"},     {0, "", ""},
      {0, " 12a ", "12a"},   {8, "1 2", "1 2"},
      {4, "１２", "１２"},   {6, "-$10", "-$10"},
      {1, "　", "　"},       {2, "\t\n", ""},
      {5, "256.0", "256.0"}, {7, "$100000000", "$100000000"},
  };
  int32_t slot = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const int32_t character = 4;
    const int32_t base = *RecordBase(character, slot);
    SheetTexts texts = {"11", "12", "13", "14", "15", "16", "17", "18", "19"};
    texts[c.field] = c.text;
    try {
      StoreRecord(image, character, slot, texts);
      ADD_FAILURE() << "accepted";
    } catch (const standin::EConvertError& e) {
      EXPECT_EQ(e.Message(), "'" + c.quoted + "' は整数ではありません");
    }
    // Offset has moved even when field 0 is the bad one, so it is set before the first text is
    // parsed.
    EXPECT_EQ(image.Offset, base);
    // A failed store is not undone. With the bad text in field 3, fields 0 to 2 hold 11, 12 and 13
    // and the rest keep their loaded bytes.
    for (std::size_t f = 0; f < c.field; ++f) {
      model[static_cast<std::size_t>(base + SheetFields[f].AttributeIndex)] =
          static_cast<uint8_t>(11 + f);
    }
    // The ten cases use slots 0 to 9 of character 4, so none can hide what another wrote.
    ++slot;
  }
  ExpectImageIsModel();
}

TEST_F(CharSheet, NoRecordChangesNothingOffsetIncluded) {
  const struct {
    int32_t character, slot;
  } cases[] = {{0, -1}, {3, 10}, {6, 0}, {-1, 5}, {INT32_MIN, INT32_MAX}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.character << "," << c.slot);
    image.Offset = 777;
    // The first two texts are not numbers, so the absence of an exception shows that an invalid
    // record is turned away before parsing.
    SheetTexts texts = {"abc", "", "1", "2", "3", "4", "5", "6", "7"};
    const SheetTexts before = texts;
    EXPECT_NO_THROW(StoreRecord(image, c.character, c.slot, texts));
    EXPECT_EQ(image.Offset, 777);
    ShowRecord(image, c.character, c.slot, texts);
    EXPECT_EQ(image.Offset, 777);
    EXPECT_EQ(texts, before);
  }
  ExpectImageIsModel();
}

// Showing a record and storing it back untouched must never change a byte, whatever it holds.
TEST_F(CharSheet, ShowThenStoreKeepsEveryByteValueAtEveryAttributeOfEveryRecord) {
  for (int v = 0; v < 256; ++v) {
    for (int32_t r = 0; r < CharacterCount * SlotCount; ++r) {
      const int32_t base = *RecordBase(r % CharacterCount, r / CharacterCount);
      // The sum is cut to a byte, so as v runs from 0 to 255 each position takes each value once.
      // The terms in i and r make neighbouring bytes and records differ: v 1, i 2 and r 3 give 1 +
      // 74 + 3 = 78.
      for (int32_t i = 0; i < 10; ++i) Poke(base + i, static_cast<uint8_t>(v + 37 * i + r));
    }
    // Storing starts after all sixty records are filled, so a store that spilled into a later
    // record would be seen when that one is checked.
    for (int32_t slot = 0; slot < SlotCount; ++slot) {
      for (int32_t character = 0; character < CharacterCount; ++character) {
        SheetTexts texts;
        ShowRecord(image, character, slot, texts);
        StoreRecord(image, character, slot, texts);
        const int32_t base = *RecordBase(character, slot);
        // Runs over all ten bytes, so the unused byte 7 is also checked to survive the round trip.
        for (int32_t i = 0; i < 10; ++i) {
          ASSERT_EQ(Peek(base + i), model[static_cast<std::size_t>(base + i)])
              << "value " << v << " record " << character << "," << slot << " byte " << i;
        }
      }
    }
  }
  ExpectImageIsModel();
}

}  // namespace
}  // namespace velstora
