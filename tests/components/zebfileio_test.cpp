/*
 * Exercises a file held in memory as an image: Load fills it, typed reads and writes address it at
 * Offset plus an index, and Save writes the whole image to the file named at that moment. The
 * fixture gives each test a folder of its own, and LoadBytes puts known bytes through a real file
 * there. Tests of writing then compare the bytes on disk after Save, which also shows stray
 * changes. Failure tests check the exact message and that the image, and the files a failed save
 * could have hit, are as before.
 */
#include "components/zebfileio.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>

#include "tests/support/system.h"
#include "tests/support/tempdir.h"

namespace {

using velstora::testing::PatternBytes;
using velstora::testing::ReadBytes;
using velstora::testing::TempDir;
using velstora::testing::WriteBytes;
using Bytes = std::vector<unsigned char>;
namespace fs = std::filesystem;

const std::string OpenError = "ﾌｧｲﾙ %s は開けません";
const std::string NoSuchFile = "そのファイルはありません";
const std::string CreateError = "ﾌｧｲﾙ %s を作成できません";

// Cuts the pattern at its first %s and joins the name in, so percent signs inside the name stay
// literal. The pattern must contain a %s.
std::string With(const std::string& pattern, const std::string& name) {
  return pattern.substr(0, pattern.find("%s")) + name + pattern.substr(pattern.find("%s") + 2);
}

class FileDumpTest : public ::testing::Test {
 protected:
  // Loads bytes through a file of their own.
  void LoadBytes(const Bytes& bytes) {
    // FileName stays set, so a later Save goes back to this file, and a second LoadBytes in the
    // same test overwrites it.
    dump.FileName = dir / "KOUKAI2.DAT";
    WriteBytes(dump.FileName, bytes);
    ASSERT_TRUE(dump.Load()) << dump.ErrMsg;
  }
  TempDir dir;
  TZebFileDump dump;
};

TEST_F(FileDumpTest, StartsEmpty) {
  EXPECT_EQ(dump.GetSize(), 0);
  EXPECT_EQ(dump.FileName, "");
  EXPECT_EQ(dump.ErrMsg, "");
  EXPECT_EQ(dump.Offset, 0);
  EXPECT_EQ(dump.ReadLong(0), 0);
}

TEST_F(FileDumpTest, ReadsLittleEndianValuesAtOffsetPlusIndex) {
  Bytes bytes(120, 0);
  // Placed from byte 105 on: 0xC8 is 200, or -56 as a signed byte; 34 12 is 0x1234; 10 27 00 00 is
  // 0x2710, or 10000; the four FF bytes are -1.
  const Bytes values = {0xC8, 0x34, 0x12, 0x10, 0x27, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};
  std::copy(values.begin(), values.end(), bytes.begin() + 105);
  LoadBytes(bytes);
  dump.Offset = 100;
  EXPECT_EQ(dump.ReadByte(5), -56);
  EXPECT_EQ(dump.ReadWord(6), 0x1234);
  EXPECT_EQ(dump.ReadLong(8), 10000);
  EXPECT_EQ(dump.ReadInt(8), 10000);
  EXPECT_EQ(dump.ReadLong(12), -1);
  EXPECT_EQ(dump.ReadInt(12), -1);
  // With Offset 0 the same byte is reached by its absolute position, as 100 + 5 and 0 + 105 are
  // equal.
  dump.Offset = 0;
  EXPECT_EQ(dump.ReadByte(105), -56);
  EXPECT_EQ(dump.ErrMsg, "");
}

TEST_F(FileDumpTest, BytesOutsideTheImageReadAsZero) {
  LoadBytes({0x11, 0x22, 0x33, 0x44, 0x55, 0x66});
  // The position is the 32-bit sum of offset and index, and its sign decides. A negative sum reads
  // as zero as a whole, while a value cut by the end keeps its low bytes. INT32_MAX added to
  // itself wraps to -2, so that case too lies before the start.
  struct Case {
    int32_t offset, index, long_value;
    uint16_t word;
  } cases[] = {
      {0, 2, 0x66554433, 0x4433},  // inside
      {0, 4, 0x00006655, 0x6655},  // the end cuts the value
      {4, 1, 0x00000066, 0x0066},
      {0, 6, 0, 0},           // at the end
      {0, -1, 0, 0},          // before the start
      {0, -2, 0, 0},          // straddles the start: nothing, not the inner half
      {INT32_MAX, 1, 0, 0},   // the sum wraps to INT32_MIN
      {INT32_MIN, -1, 0, 0},  // wraps to INT32_MAX
      {INT32_MAX, INT32_MAX, 0, 0},
      {-2, 6, 0x00006655, 0x6655},  // a negative offset with a positive index is fine
  };
  for (const auto& c : cases) {
    dump.Offset = c.offset;
    EXPECT_EQ(dump.ReadLong(c.index), c.long_value) << c.offset << "+" << c.index;
    EXPECT_EQ(dump.ReadWord(c.index), c.word) << c.offset << "+" << c.index;
  }
  // Reading outside the image is not an error and leaves no message.
  EXPECT_EQ(dump.ErrMsg, "");
}

TEST_F(FileDumpTest, WritesStoreLowBytesFirstAndTouchOnlyTheirBytes) {
  LoadBytes(PatternBytes(200));
  Bytes expected = PatternBytes(200);
  dump.Offset = 100;
  // 300 is 0x12C, so the cast leaves 0x2C.
  dump.WriteByte(static_cast<uint8_t>(300), 5);
  expected[105] = 0x2C;
  dump.WriteByte(static_cast<uint8_t>(-1), 6);
  expected[106] = 0xFF;
  dump.WriteWord(0x1234, 10);
  expected[110] = 0x34, expected[111] = 0x12;
  dump.WriteLong(10000, 20);
  expected[120] = 0x10, expected[121] = 0x27, expected[122] = 0, expected[123] = 0;
  dump.WriteInt(-2, 30);
  // -2 is 0xFFFFFFFE, stored as FE FF FF FF.
  expected[130] = 0xFE, expected[131] = expected[132] = expected[133] = 0xFF;
  // Offset is still 100 here, so the position is -100.
  dump.WriteLong(0x01020304, -200);  // negative position: nothing
  dump.Offset = INT32_MAX;
  dump.WriteLong(0x01020304, 1);  // wraps to a negative position: nothing
  ASSERT_TRUE(dump.Save()) << dump.ErrMsg;
  EXPECT_EQ(ReadBytes(dump.FileName), expected);
  EXPECT_EQ(dump.ErrMsg, "");
}

TEST_F(FileDumpTest, WritesAtOrPastTheEndGrowTheImage) {
  LoadBytes({1, 2, 3});
  // Index 3 is the first position past the three bytes, so the word takes positions 3 and 4 and
  // the size becomes 5.
  dump.WriteWord(0xBBAA, 3);
  EXPECT_EQ(dump.GetSize(), 5);
  // Position 8 needs a size of 9; positions 5 to 7 are the gap, and they are saved as zeros too.
  dump.WriteByte(0xCC, 8);  // leaves a gap, which reads as zero
  EXPECT_EQ(dump.GetSize(), 9);
  ASSERT_TRUE(dump.Save());
  EXPECT_EQ(ReadBytes(dump.FileName), (Bytes{1, 2, 3, 0xAA, 0xBB, 0, 0, 0, 0xCC}));
}

TEST_F(FileDumpTest, AWriteTooFarOutFailsWithTheMemoryTextAndChangesNothing) {
  LoadBytes({1, 2, 3});
  // Four bytes from position 2147483646 would need a size of 2147483650, above the 2147483647 that
  // a signed 32-bit size can hold.
  dump.Offset = INT32_MAX - 1;
  dump.WriteLong(7, 0);  // would need more than a 32-bit size
  EXPECT_EQ(dump.ErrMsg, "ﾒﾓﾘｽﾄﾘｰﾑの拡大中にﾒﾓﾘが足りなくなりました");
  EXPECT_EQ(dump.GetSize(), 3);
}

TEST_F(FileDumpTest, EmptyFileLoadsAndSavesAsEmpty) {
  LoadBytes({});
  EXPECT_EQ(dump.GetSize(), 0);
  // The file is given two bytes again so that an empty save has something to remove; a Save that
  // skipped empty images would leave them there.
  WriteBytes(dump.FileName, {9, 9});
  ASSERT_TRUE(dump.Save());
  EXPECT_EQ(fs::file_size(dump.FileName), 0u);
}

TEST_F(FileDumpTest, LoadReplacesTheWholeImage) {
  LoadBytes(PatternBytes(64));
  // The second file is shorter than the first, so a zero at position 2 shows that nothing of the
  // 64 earlier bytes can still be read.
  LoadBytes({7, 8});
  EXPECT_EQ(dump.GetSize(), 2);
  EXPECT_EQ(dump.ReadWord(0), 0x0807);
  EXPECT_EQ(dump.ReadByte(2), 0);
}

TEST_F(FileDumpTest, LoadThatCannotOpenKeepsTheImageAndNamesTheFile) {
  LoadBytes({1, 2, 3, 4});
  fs::create_directory(dir / "folder");
  const struct {
    std::string name, reason;
  } cases[] = {
      {dir / "missing.dat", NoSuchFile},
      {"", "ファイル名がありません"},
      {dir / "folder", "フォルダーです"},    // a folder is no file to open
      {dir / "100%s %d%%.dat", NoSuchFile},  // taken literally, never as a format
  };
  for (const auto& c : cases) {
    dump.FileName = c.name;
    EXPECT_FALSE(dump.Load()) << c.name;
    // The text exactly, the reason beside it.
    EXPECT_EQ(dump.ErrMsg, With(OpenError, c.name));
    // ErrReason holds the cause as a sentence of its own, closed with a full stop, while ErrMsg
    // carries just the fixed text with the name.
    EXPECT_EQ(dump.ErrReason, c.reason + "。");
    EXPECT_EQ(dump.GetSize(), 4);
    EXPECT_EQ(dump.ReadLong(0), 0x04030201);
  }
  // The empty name spelled out, not through With(): the text's two blanks stand side by side.
  dump.FileName = "";
  EXPECT_FALSE(dump.Load());
  EXPECT_EQ(dump.ErrMsg, "ﾌｧｲﾙ  は開けません");
  EXPECT_EQ(dump.ErrReason, "ファイル名がありません。");
  // A success afterwards leaves the failure's text in place.
  const std::string failure = dump.ErrMsg;
  dump.FileName = dir / "KOUKAI2.DAT";
  EXPECT_TRUE(dump.Load());
  // Callers must therefore go by the returned bool; a text in ErrMsg does not mean that the latest
  // call failed.
  EXPECT_EQ(dump.ErrMsg, failure);
}

TEST_F(FileDumpTest, LoadOfAnUnreadableFileFailsToOpen) {
  VELSTORA_SKIP_WITHOUT(velstora::testing::Feature::UnreadableFiles);
  LoadBytes({1});
  // Only the owner's write bit remains, so the file exists but may not be opened for reading.
  chmod(dump.FileName.c_str(), 0200);
  EXPECT_FALSE(dump.Load());
  EXPECT_EQ(dump.ErrMsg, With(OpenError, dump.FileName));
  EXPECT_EQ(dump.ErrReason, "読み込む権限がありません。");
}

TEST_F(FileDumpTest, SaveWritesToTheNameItHoldsThen) {
  LoadBytes(PatternBytes(300));
  dump.WriteByte(0x5A, 17);
  // The name changes between Load and Save, so the edit lands in the new file and the loaded one
  // keeps its bytes.
  dump.FileName = dir / "other.dat";
  ASSERT_TRUE(dump.Save()) << dump.ErrMsg;
  Bytes expected = PatternBytes(300);
  expected[17] = 0x5A;
  EXPECT_EQ(ReadBytes(dump.FileName), expected);
  EXPECT_EQ(ReadBytes(dir / "KOUKAI2.DAT"), PatternBytes(300));
}

TEST_F(FileDumpTest, SaveThatCannotCreateTouchesNothing) {
  LoadBytes({1, 2, 3});
  const std::string read_only = dir / "readonly.dat";
  WriteBytes(read_only, {9});
  chmod(read_only.c_str(), 0444);  // no write bit: read-only even for root
  fs::create_directory(dir / "folder");
  // In turn: no name, a missing parent folder, a read-only file, a folder in the file's place, and
  // a missing parent whose name holds percent signs, which must reach the message unchanged.
  const std::string names[] = {"", dir / "no/such/folder.dat", read_only, dir / "folder",
                               dir / "%s%n%%/x.dat"};
  for (const auto& name : names) {
    dump.FileName = name;
    EXPECT_FALSE(dump.Save()) << name;
    EXPECT_EQ(dump.ErrMsg, With(CreateError, name));
  }
  EXPECT_EQ(ReadBytes(read_only), Bytes{9});
  EXPECT_TRUE(fs::is_directory(dir / "folder"));
  EXPECT_EQ(dump.GetSize(), 3);
  // Nothing but what the test made.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 3);
}

}  // namespace
