/*
 * Exercises TRegistry and the text store beneath it by comparing what the API returns with the
 * exact bytes left in registry.reg. The fixture tests point XDG_CONFIG_HOME at a folder of their
 * own, put a store there by hand or through the API, then look at it from both sides: fresh
 * TRegistry objects for the values, the raw file for the layout. The same path is driven through
 * damaged files, links, missing access rights and two processes writing at once. The RegStore
 * tests at the end need no folder, since they parse and serialize strings directly.
 */
#include "settings/registry.h"
#include "settings/regformat.h"
#include "settings/regstorefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>

#include "base/exceptions.h"
#include "tests/support/tempdir.h"
#include "tests/support/unprivileged.h"

namespace {

using velstora::RegStore;
using velstora::testing::ReadBytes;
using velstora::testing::TempDir;
using velstora::testing::WriteBytes;

const std::string Unit1Key = "SOFTWARE\\ZEB\\VELSTORA\\UNIT1";

std::vector<unsigned char> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}
std::string Text(const std::vector<unsigned char>& bytes) {
  return {bytes.begin(), bytes.end()};
}

// Each test gets its own configuration folder.
class Registry : public ::testing::Test {
 protected:
  // The variable has to be set before any TRegistry is opened, because that is how the store is
  // found. The folder is made here so that WriteStore can place a file in it directly; the store
  // file itself does not exist until a test writes one.
  void SetUp() override {
    setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    std::filesystem::create_directory(dir.path() / "velstora");
  }
  std::string StoreName() const { return dir / "velstora/registry.reg"; }
  void WriteStore(const std::string& text) const { WriteBytes(StoreName(), Bytes(text)); }
  std::string StoreText() const { return Text(ReadBytes(StoreName())); }

  // Opens a new TRegistry on each call, so the answer comes from the file as it is now and not
  // from what an earlier object had read. A missing key and a value that is not a readable dword
  // both come back as nullopt; a test that must tell them apart uses TRegistry itself.
  static std::optional<int32_t> Read(const std::string& key, const std::string& name) {
    standin::TRegistry reg;
    reg.RootKey = standin::HKEY_LOCAL_MACHINE;
    if (!reg.OpenKey(key, false)) return std::nullopt;
    try {
      return reg.ReadInteger(name);
    } catch (const standin::ERegistryException&) {
      return std::nullopt;
    }
  }
  // Opens with create set, so the key need not exist. A failing ASSERT_TRUE returns from this
  // helper only: the test is marked failed, but the calling test body runs on.
  static void Write(const std::string& key, const std::string& name, int32_t value) {
    standin::TRegistry reg;
    reg.RootKey = standin::HKEY_LOCAL_MACHINE;
    ASSERT_TRUE(reg.OpenKey(key, true));
    reg.WriteInteger(name, value);
  }

  TempDir dir;
};

TEST_F(Registry, WritesTheExportFormatAndReadsItBack) {
  std::filesystem::remove(dir.path() / "velstora");  // the folder is made on the first write
  standin::TRegistry reg;
  reg.RootKey = standin::HKEY_LOCAL_MACHINE;
  ASSERT_TRUE(reg.OpenKey(Unit1Key, true));
  EXPECT_EQ(reg.CurrentPath(), "HKEY_LOCAL_MACHINE\\" + Unit1Key);
  reg.WriteInteger("Top", 321);
  reg.WriteInteger("Left", 438);
  reg.WriteInteger("Width", 409);
  reg.WriteInteger("Height", 338);
  reg.CloseKey();

  // The values stand in the order they were written, as eight lower-case hex digits: 321 is 0x141,
  // 438 is 0x1b6, 409 is 0x199 and 338 is 0x152. An empty line closes the key, hence the two line
  // breaks at the end.
  EXPECT_EQ(StoreText(),
            "REGEDIT4\n\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEB\\VELSTORA\\UNIT1]\n"
            "\"Top\"=dword:00000141\n"
            "\"Left\"=dword:000001b6\n"
            "\"Width\"=dword:00000199\n"
            "\"Height\"=dword:00000152\n\n");

  // Covers both ends of the signed range. Negative numbers are stored as their two's complement,
  // so -1 becomes ffffffff and -32000 becomes ffff8300. INT_MAX must stay last, because the check
  // after the loop looks for its 7fffffff in the file.
  for (int32_t value : {0, -1, -32000, INT_MIN, INT_MAX}) {
    Write(Unit1Key, "Left", value);
    EXPECT_EQ(Read(Unit1Key, "Left"), value);
  }
  EXPECT_NE(StoreText().find("\"Left\"=dword:7fffffff\n"), std::string::npos);
  EXPECT_EQ(Read(Unit1Key, "Top"), 321);
}

TEST_F(Registry, HandWrittenFileIsReadAndKeptOnRewrite) {
  // Gathers forms that a rewrite normalizes: a byte order mark, CRLF line ends, a hex value
  // continued over two lines and upper-case hex digits. It also holds what must come through
  // unchanged: the default value @, escaped quotes and backslashes, a typed hex(2) value and a key
  // without values.
  const std::string original =
      "\xEF\xBB\xBFREGEDIT4\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\Other]\r\n"
      "@=\"default text\"\r\n"
      "\"Quoted \\\"name\\\"\"=\"C:\\\\path\\\\to \\\"it\\\"\"\r\n"
      "\"Blob\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,\\\r\n"
      "  16,17,18,19,1A,1B\r\n"
      "\"Expand\"=hex(2):25,00,50,00,00,00\r\n"
      "\r\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEB\\BRUMVEKA\\Aboutman]\r\n"
      "\"Top\"=dword:ffffff9c\r\n"
      "\"Left\"=\"123\"\r\n"
      "\r\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEB\\Empty]\r\n"
      "\r\n";
  WriteStore(original);

  // Key and value names are given in another case than the file has. The dword ffffff9c is 2^32 -
  // 100, which reads as -100 when taken as a signed 32-bit number.
  EXPECT_EQ(Read("software\\zeb\\brumveka\\ABOUTMAN", "top"), -100);
  EXPECT_EQ(Read("SOFTWARE\\ZEB\\BRUMVEKA\\Aboutman", "Left"), std::nullopt);  // a string
  const RegStore before = RegStore::Parse(original);
  ASSERT_EQ(before.Keys().size(), 3u);
  // The four are @, the quoted name, Blob and Expand. Blob's second line belongs to the value it
  // continues and does not count as one of its own.
  EXPECT_EQ(before.Keys()[0].Values.size(), 4u);

  // Adding one value rewrites the whole file, so this one write shows what happens to every other
  // key. The new line ends up last in its section as 00000158, which is 344.
  Write("SOFTWARE\\ZEB\\BRUMVEKA\\Aboutman", "Width", 344);
  const std::string after = StoreText();
  EXPECT_EQ(after,
            "REGEDIT4\n\n"
            "[HKEY_CURRENT_USER\\Software\\Other]\n"
            "@=\"default text\"\n"
            "\"Quoted \\\"name\\\"\"=\"C:\\\\path\\\\to \\\"it\\\"\"\n"
            "\"Blob\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,17,"
            "18,19,1a,1b\n"
            "\"Expand\"=hex(2):25,00,50,00,00,00\n"
            "\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEB\\BRUMVEKA\\Aboutman]\n"
            "\"Top\"=dword:ffffff9c\n"
            "\"Left\"=\"123\"\n"
            "\"Width\"=dword:00000158\n"
            "\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEB\\Empty]\n"
            "\n");

  // Writing over a value of another type makes it a dword in its place.
  Write("SOFTWARE\\ZEB\\BRUMVEKA\\Aboutman", "LEFT", 5);
  // The value was written as LEFT, yet the line keeps the spelling Left and still stands directly
  // before Width. A replaced value changes its data only, not its name or position.
  EXPECT_NE(StoreText().find("\"Left\"=dword:00000005\n\"Width\""), std::string::npos);
}

TEST_F(Registry, KeysMatchWithoutCaseAndKeepTheirSpelling) {
  // The second write must find the key and value of the first, leaving one section and one value.
  // The third makes a new key below existing ones: the parents keep the spelling already in the
  // store, SOFTWARE\ZEB, and only the new last part is taken as given.
  Write("SOFTWARE\\ZEB\\VELSTORA\\UNIT1", "Top", 1);
  Write("software\\zeb\\velstora\\unit1", "TOP", 2);
  Write("software\\zeb\\NewKey", "Top", 3);

  const RegStore store = RegStore::Parse(StoreText());
  ASSERT_EQ(store.Keys().size(), 2u);
  EXPECT_EQ(store.Keys()[0].Path, "HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEB\\VELSTORA\\UNIT1");
  ASSERT_EQ(store.Keys()[0].Values.size(), 1u);
  EXPECT_EQ(store.Keys()[0].Values[0].Name, "Top");
  EXPECT_EQ(store.Keys()[0].Values[0].Data, "dword:00000002");
  EXPECT_EQ(store.Keys()[1].Path, "HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEB\\NewKey");

  // Keys above a written one exist without sections of their own; relative opens go below.
  standin::TRegistry reg;
  reg.RootKey = standin::HKEY_LOCAL_MACHINE;
  EXPECT_TRUE(reg.OpenKey("Software\\Zeb", false));
  // Relative to the key opened just before, so the order of these calls matters. A leading
  // backslash, as in the opens further down, starts again from the root key.
  EXPECT_TRUE(reg.OpenKey("Velstora\\Unit1", false));
  EXPECT_EQ(reg.ReadInteger("top"), 2);
  EXPECT_TRUE(reg.OpenKey("\\SOFTWARE\\ZEB\\NEWKEY", false));
  EXPECT_EQ(reg.ReadInteger("Top"), 3);
  // ZE is only the beginning of the name ZEB, and paths match by whole parts, so no such key
  // exists. The failed open also leaves no key open, which is why the current path is empty
  // afterwards.
  EXPECT_FALSE(reg.OpenKey("\\SOFTWARE\\ZE", false));
  EXPECT_TRUE(reg.CurrentPath().empty());
}

TEST_F(Registry, ReadIntegerRaisesWhenNoKeyOrNoDword) {
  // Each value but Ok fails for a reason of its own: a string, binary data, a dword without
  // digits, and a dword whose last character is not a hex digit.
  WriteStore(
      "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\K]\n\"Text\"=\"1\"\n\"Bin\"=hex:01,00,00,00\n"
      "\"Short\"=dword:\n\"Bad\"=dword:0000014g\n\"Ok\"=dword:00000001\n\n");
  standin::TRegistry reg;
  EXPECT_THROW(reg.ReadInteger("Ok"), standin::ERegistryException);  // nothing open yet
  reg.RootKey = standin::HKEY_LOCAL_MACHINE;
  EXPECT_FALSE(reg.OpenKey("Missing", false));
  // The failed open of Missing must not leave a usable key behind; if it did, Ok might be looked
  // up somewhere unintended.
  EXPECT_THROW(reg.ReadInteger("Ok"), standin::ERegistryException);
  ASSERT_TRUE(reg.OpenKey("K", false));
  EXPECT_EQ(reg.ReadInteger("Ok"), 1);
  for (const char* name : {"Text", "Bin", "Short", "Bad", "None"}) {
    EXPECT_THROW(reg.ReadInteger(name), standin::ERegistryException) << name;
  }
  reg.CloseKey();
  EXPECT_THROW(reg.ReadInteger("Ok"), standin::ERegistryException);
  EXPECT_THROW(reg.WriteInteger("Ok", 1), standin::ERegistryException);
  // The store was put there by WriteStore, which takes no lock. So a lock file here could only
  // come from the reads or from the write refused for want of an open key, and neither may create
  // one.
  EXPECT_FALSE(std::filesystem::exists(StoreName() + ".lock"));
}

TEST_F(Registry, DwordsOfOneToEightDigitsAreReadAndOthersKeptAsTheyStand) {
  struct Case {
    const char* data;
    std::optional<int32_t> value;  // nullopt: not a dword we read
  };
  // One to eight hex digits are accepted in either case, and the word dword may be in capitals
  // too: 14F is 335. The count of digits decides, not the number they make, so 000000001 is
  // refused although its value is 1. Signs, a 0x prefix and spaces are refused as well.
  const Case cases[] = {
      {"dword:2a", 42},
      {"dword:0", 0},
      {"DWORD:141", 321},
      {"dword:0000014F", 335},
      {"dword:ffffffff", -1},
      {"dword:80000000", INT_MIN},
      {"dword:00000000", 0},
      {"dword:", std::nullopt},
      {"dword:123456789", std::nullopt},
      {"dword:000000001", std::nullopt},
      {"dword:0000014g", std::nullopt},
      {"dword:-1", std::nullopt},
      {"dword:0x2a", std::nullopt},
      {"dword:2 a", std::nullopt},
      {"dword: 2a", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    WriteStore("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\K]\n\"V\"=" + std::string(c.data) + "\n");
    EXPECT_EQ(Read("K", "V"), c.value);
    // Writing a different value forces the file to be rewritten, which is what shows how the line
    // for V is carried over. For example, dword:2a comes back as dword:0000002a, while dword:0x2a
    // stays as it was.
    Write("K", "Other", 1);
    // A readable dword is written in its full form, anything else exactly as it stood.
    const std::string line = c.value
                                 ? "\"V\"=" + velstora::DwordData(static_cast<uint32_t>(*c.value))
                                 : "\"V\"=" + std::string(c.data);
    EXPECT_EQ(StoreText(),
              "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\K]\n" + line + "\n\"Other\"=dword:00000001\n\n");
    EXPECT_EQ(Read("K", "V"), c.value);
  }
}

TEST_F(Registry, LinesItCannotReadSurviveARewriteInTheirPlace) {
  // Mixes readable values with lines that cannot be read: a value before any key, comments, a
  // deletion, a broken continuation, a name without data, a deleted section, and a section line
  // without its closing bracket. The lines below the last two must not be taken as values of a
  // real key. The text also ends in the middle of a continuation.
  WriteStore(
      "REGEDIT4\n"
      "; written by hand\n"
      "\"Loose\"=dword:00000001\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEB\\VELSTORA\\UNIT1]\n"
      ";   where the editor was\r\n"
      "\"Top\"=dword:2a\n"
      "\"Left\"=dword:0000014g\n"
      "\"Width\"=hex(4):90,01,00,00\n"
      "  \"Height\"=DWORD:12C\n"
      "\"Gone\"=-\n"
      "\"Odd\"=hex:01,\\\n"
      "  zz\n"
      "\"Mode\"=dword:123456789\n"
      "\"Bare\"\n"
      "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Old]\n"
      "\"Kept\"=dword:00000001\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEB\\BRUMVEKA\\Aboutman\n"
      "\"Top\"=dword:00000002\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEB\\BRUMVEKA\\Aboutman]\n"
      "\"Top\"=dword:00000010\n"
      "\"Tail\"=hex:01,\\\n");
  EXPECT_EQ(Read(Unit1Key, "Top"), 42);
  EXPECT_EQ(Read(Unit1Key, "Left"), std::nullopt);
  EXPECT_EQ(Read(Unit1Key, "Width"), std::nullopt);  // a dword in another form: not ours to read
  EXPECT_EQ(Read(Unit1Key, "Height"), 300);

  // The existing Left line is not a readable dword, so there is no value to replace: the old line
  // stays and a new one is added after the lines of the key. It must go before the [-...] line,
  // since below that it would no longer belong to UNIT1.
  Write(Unit1Key, "Left", 5);
  Write("SOFTWARE\\ZEB\\BRUMVEKA\\Aboutman", "Width", 7);
  Write("SOFTWARE\\ZEB\\New", "Top", 8);
  // New values go last in their key, new keys last in the store; the end of the file ended the
  // last continuation, and an empty line now says so.
  const std::string expected =
      "REGEDIT4\n\n"
      "; written by hand\n"
      "\"Loose\"=dword:00000001\n"
      "\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEB\\VELSTORA\\UNIT1]\n"
      ";   where the editor was\n"
      "\"Top\"=dword:0000002a\n"
      "\"Left\"=dword:0000014g\n"
      "\"Width\"=hex(4):90,01,00,00\n"
      "\"Height\"=dword:0000012c\n"
      "\"Gone\"=-\n"
      "\"Odd\"=hex:01,\\\n"
      "  zz\n"
      "\"Mode\"=dword:123456789\n"
      "\"Bare\"\n"
      "\"Left\"=dword:00000005\n"
      "\n"
      "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Old]\n"
      "\"Kept\"=dword:00000001\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEB\\BRUMVEKA\\Aboutman\n"
      "\"Top\"=dword:00000002\n"
      "\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEB\\BRUMVEKA\\Aboutman]\n"
      "\"Top\"=dword:00000010\n"
      "\"Tail\"=hex:01,\\\n"
      "\n"
      "\"Width\"=dword:00000007\n"
      "\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEB\\New]\n"
      "\"Top\"=dword:00000008\n"
      "\n";
  EXPECT_EQ(StoreText(), expected);
  EXPECT_EQ(Read(Unit1Key, "Left"), 5);
  // Gives 16, from the section with the complete header. The 2 stands under the header that lacks
  // its bracket and must not leak into the key of the same name.
  EXPECT_EQ(Read("SOFTWARE\\ZEB\\BRUMVEKA\\Aboutman", "Top"), 16);
  EXPECT_EQ(Read("SOFTWARE\\ZEB\\BRUMVEKA\\Aboutman", "Width"), 7);
  // The rewritten form is a fixed point: parsing and serializing it once more changes nothing, so
  // repeated writes do not pile up empty lines or move the kept ones.
  EXPECT_EQ(RegStore::Parse(expected).Serialize(), expected);
}

TEST_F(Registry, StringsRoundTripWithQuotesBackslashesAndJapanese) {
  // Chosen around the escaping: a text that ends in a backslash, where the last escaped pair
  // stands right before the closing quote, one of backslashes only, a lone quote and the empty
  // string. The others check that UTF-8 bytes and a tab pass through.
  const std::string texts[] = {
      "/home/ユーザー/ゲーム/セーブ",
      "C:\\Program Files\\\"KOUKAI\"\\",
      "\\\\",
      "\"",
      "",
      "ﾃﾞｰﾀ\tand a tab",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    standin::TRegistry reg;
    reg.RootKey = standin::HKEY_LOCAL_MACHINE;
    ASSERT_TRUE(reg.OpenKey(Unit1Key, true));
    reg.WriteString("LastFolder", text);
    // This read is answered by the object that wrote the value. The one after closing and opening
    // again has to come through the file, and asks with the name in lower case.
    EXPECT_EQ(reg.ReadString("LastFolder"), text);
    reg.CloseKey();
    ASSERT_TRUE(reg.OpenKey(Unit1Key, false));
    EXPECT_EQ(reg.ReadString("lastfolder"), text);
  }
  // In the file: REGEDIT4 quoting, backslash and quote escaped, other bytes as they are.
  standin::TRegistry reg;
  reg.RootKey = standin::HKEY_LOCAL_MACHINE;
  ASSERT_TRUE(reg.OpenKey(Unit1Key, false));
  reg.WriteString("LastFolder", "C:\\ゲーム\\\"保存\"");
  reg.WriteString("Quoted \"name\"", "x");
  // The loop above stored LastFolder many times, yet one line of it remains, because each write
  // replaced the last. Value names are escaped in the same way as their data.
  EXPECT_EQ(StoreText(), "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\" + Unit1Key +
                             "]\n\"LastFolder\"=\"C:\\\\ゲーム\\\\\\\"保存\\\"\"\n"
                             "\"Quoted \\\"name\\\"\"=\"x\"\n\n");
}

TEST_F(Registry, ReadStringRaisesWhenNoKeyOrNoString) {
  // Open has no closing quote and Trailing has text after it, so neither counts as a string, even
  // though a readable part could be cut out of both.
  WriteStore(
      "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\K]\n\"Text\"=\"1\"\n\"Num\"=dword:00000001\n"
      "\"Bin\"=hex:41,00\n\"Open\"=\"abc\n\"Trailing\"=\"a\" b\n");
  standin::TRegistry reg;
  EXPECT_THROW(reg.ReadString("Text"), standin::ERegistryException);  // nothing open yet
  reg.RootKey = standin::HKEY_LOCAL_MACHINE;
  ASSERT_TRUE(reg.OpenKey("K", false));
  EXPECT_EQ(reg.ReadString("Text"), "1");
  // Types are not converted: the string "1" is not the integer 1, just as Num below is not a
  // string.
  EXPECT_THROW(reg.ReadInteger("Text"), standin::ERegistryException);
  for (const char* name : {"Num", "Bin", "Open", "Trailing", "None"})
    EXPECT_THROW(reg.ReadString(name), standin::ERegistryException) << name;
  reg.CloseKey();
  EXPECT_THROW(reg.ReadString("Text"), standin::ERegistryException);
  EXPECT_THROW(reg.WriteString("Text", "x"), standin::ERegistryException);
}

// A line of the file cannot carry a line break: such a write fails and changes nothing.
TEST_F(Registry, WritesThatALineCannotCarryAreRefused) {
  Write(Unit1Key, "Top", 1);
  const std::string before = StoreText();
  standin::TRegistry reg;
  reg.RootKey = standin::HKEY_LOCAL_MACHINE;
  ASSERT_TRUE(reg.OpenKey(Unit1Key, false));
  EXPECT_THROW(reg.WriteString("LastFolder", "a\nb"), standin::ERegistryException);
  // The length has to be given: built from the literal alone, the string would end at the NUL and
  // be a plain "a", which is a valid text.
  EXPECT_THROW(reg.WriteString("LastFolder", std::string("a\0b", 3)), standin::ERegistryException);
  EXPECT_THROW(reg.WriteString("Last\rFolder", "a"), standin::ERegistryException);
  EXPECT_THROW(reg.WriteInteger("T\nop", 1), standin::ERegistryException);
  EXPECT_EQ(StoreText(), before);
  // The refused writes leave the object usable, with the key still open and its values as they
  // were.
  EXPECT_EQ(reg.ReadInteger("Top"), 1);
}

// Several values in one rewrite leave the file that one write after another leaves: values
// already there replaced where they stand, new ones last, in the order given. One value that
// cannot be written stores none of them.
TEST_F(Registry, ValuesWrittenTogetherLeaveTheFileOfOneWriteAfterAnother) {
  // Left already exists, as a string, and has to turn into a dword where it stands. Top, Width and
  // Height are new and follow Keep, so the key ends up as Left, Keep, Top, Width, Height. The Top
  // in the other key must not be mistaken for this one's.
  const std::string start = "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\" + Unit1Key +
                            "]\n\"Left\"=\"text\"\n\"Keep\"=dword:00000001\n\n"
                            "[HKEY_LOCAL_MACHINE\\Other]\n\"Top\"=dword:00000002\n";
  const std::vector<std::pair<std::string, int32_t>> values = {
      {"Top", 321}, {"Left", -8}, {"Width", 409}, {"Height", 338}};
  WriteStore(start);
  for (const auto& [name, value] : values) Write(Unit1Key, name, value);
  const std::string oneByOne = StoreText();

  WriteStore(start);
  standin::TRegistry reg;
  reg.RootKey = standin::HKEY_LOCAL_MACHINE;
  ASSERT_TRUE(reg.OpenKey(Unit1Key, true));
  reg.WriteIntegers(values);
  EXPECT_EQ(StoreText(), oneByOne);
  EXPECT_EQ(reg.ReadInteger("Left"), -8);

  // The valid pair comes first on purpose: if pairs were stored as they are reached, Top would
  // already be 1 in the file when the bad name is met.
  EXPECT_THROW(reg.WriteIntegers({{"Top", 1}, {"Bad\nname", 2}}), standin::ERegistryException);
  EXPECT_EQ(StoreText(), oneByOne);
  reg.CloseKey();
  EXPECT_THROW(reg.WriteIntegers(values), standin::ERegistryException);
}

// Opening a key reads the store; reads answer from that read. A write reads the store again under
// the lock, so what another process wrote meanwhile is kept, and later reads see both.
TEST_F(Registry, ReadsAnswerFromTheOpenedStoreAndWritesKeepOthersChanges) {
  Write(Unit1Key, "Top", 1);
  standin::TRegistry reg;
  reg.RootKey = standin::HKEY_LOCAL_MACHINE;
  ASSERT_TRUE(reg.OpenKey(Unit1Key, false));
  // Writing the file directly plays the part of another process. The open object still answers 1
  // for Top and knows no Left, until its own write makes it read the store again.
  WriteStore("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\" + Unit1Key +
             "]\n\"Top\"=dword:00000002\n\"Left\"=dword:00000003\n");
  EXPECT_EQ(reg.ReadInteger("Top"), 1);
  EXPECT_THROW(reg.ReadInteger("Left"), standin::ERegistryException);

  reg.WriteInteger("Width", 4);
  EXPECT_EQ(reg.ReadInteger("Top"), 2);
  EXPECT_EQ(reg.ReadInteger("Left"), 3);
  EXPECT_EQ(reg.ReadInteger("Width"), 4);
  EXPECT_EQ(Read(Unit1Key, "Left"), 3);

  // Opening again reads again.
  WriteStore("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\" + Unit1Key + "]\n\"Top\"=dword:00000009\n");
  // The leading backslash is needed because a key is already open; without it the path would be
  // looked up below UNIT1.
  ASSERT_TRUE(reg.OpenKey("\\" + Unit1Key, false));
  EXPECT_EQ(reg.ReadInteger("Top"), 9);
}

// Whatever lies at the store's name, reading never fails beyond missing values, and a write
// leaves a good file that keeps what could be read.
TEST_F(Registry, DamagedStoreReadsAsMissingAndIsRewrittenGood) {
  const std::string good = "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\K]\n\"Top\"=dword:00000141\n";
  // The expected top holds both before and after the rewrite. Where it is nullopt, the rewrite
  // must not turn unreadable text into a value either.
  struct Case {
    const char* what;
    std::string text;
    std::optional<int32_t> top;
  };
  static const char Nul[] =
      "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\K]\n\"T\0p\"=dword:00000001\n\"Top\"=dword:00000141\n";
  std::string garbage;
  std::mt19937 random(7);
  // The generator has a fixed seed, so the same 5000 bytes are made on every run and a failure can
  // be repeated.
  for (int i = 0; i < 5000; ++i) garbage.push_back(static_cast<char>(random()));
  // Without the exact REGEDIT4 header nothing in the file counts, so even a well-formed key reads
  // as missing; substr(9) cuts off that header and its line break. With the header, damage costs
  // only the lines it touches, and the Top before it still reads 321. The NUL case takes its
  // length from sizeof, less the terminator, because the text has a NUL inside.
  const Case cases[] = {
      {"empty", "", std::nullopt},
      {"no header", "[HKEY_LOCAL_MACHINE\\K]\n\"Top\"=dword:00000141\n", std::nullopt},
      {"other header", "REGEDIT5\n" + good.substr(9), std::nullopt},
      {"garbage", garbage, std::nullopt},
      {"garbage after a good part", good + garbage, 321},
      {"cut in a value", good + "\"Left\"=dword:000001", 321},
      {"cut in a header", good + "\n[HKEY_LOC", 321},
      {"nul bytes", std::string(Nul, sizeof Nul - 1), 321},
      {"broken lines", good + "[\n]\n[]\n[\\]\n[A\\\\B]\n\"x=\n\"y\"\n@\n\"z\"=hex:0\n\"w\"=-\n",
       321},
      {"value outside a key", "REGEDIT4\n\"Top\"=dword:00000141\n[HKEY_LOCAL_MACHINE\\K]\n",
       std::nullopt},
      {"dangling continuation", good + "\"b\"=hex:01,\\\n", 321},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteStore(c.text);
    EXPECT_EQ(Read("K", "Top"), c.top);
    Write("K", "Width", 7);
    const std::string rewritten = StoreText();
    const RegStore again = RegStore::Parse(rewritten);
    EXPECT_EQ(again.Serialize(), rewritten);
    EXPECT_EQ(Read("K", "Top"), c.top);
    EXPECT_EQ(Read("K", "Width"), 7);
  }
}

TEST_F(Registry, SomethingElseAtTheStoreNameNeverHangsOrCrashes) {
  // A FIFO would block a plain open; a folder cannot be read at all.
  ASSERT_EQ(mkfifo(StoreName().c_str(), 0600), 0);
  EXPECT_EQ(Read("K", "Top"), std::nullopt);
  std::filesystem::remove(StoreName());
  std::filesystem::create_directory(StoreName());
  EXPECT_EQ(Read("K", "Top"), std::nullopt);
  standin::TRegistry reg;
  reg.RootKey = standin::HKEY_LOCAL_MACHINE;
  // Creating the key needs a write, which cannot succeed while a folder has the store's name. The
  // open reports this by returning false, and the folder must still be there afterwards.
  EXPECT_FALSE(reg.OpenKey("K", true));
  EXPECT_TRUE(std::filesystem::is_directory(StoreName()));
}

TEST_F(Registry, OversizedStoreIsReadToTheLimitAndNeverRewritten) {
  std::string text = "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\K]\n\"Top\"=dword:00000141\n";
  while (text.size() <= velstora::MaxRegistryFileSize) text += "\"Filler\"=\"xxxxxxxxxxxxxxxx\"\n";
  WriteStore(text);
  // Top stands at the start of the text, well inside the part that is read. The fillers only push
  // the file just past the limit.
  EXPECT_EQ(Read("K", "Top"), 321);
  standin::TRegistry reg;
  reg.RootKey = standin::HKEY_LOCAL_MACHINE;
  ASSERT_TRUE(reg.OpenKey("K", false));
  // A rewrite could only contain the part that was read, so everything past the limit would be
  // lost. The write has to fail and leave the file byte for byte as it was.
  EXPECT_THROW(reg.WriteInteger("Top", 1), standin::ERegistryException);
  EXPECT_EQ(StoreText(), text);
}

TEST_F(Registry, TwoProcessesWritingAtOnceKeepEachOthersValues) {
  constexpr int Each = 40;
  pid_t children[2];
  for (int child = 0; child < 2; ++child) {
    children[child] = fork();
    ASSERT_GE(children[child], 0);
    if (children[child] == 0) {
      int failures = 0;
      // The object is made anew in each round, so opening, creating the key and writing all
      // compete with the other process. Failures are counted, since a gtest assertion in the child
      // would not reach the parent's result; the exit status carries them instead.
      for (int i = 0; i < Each; ++i) {
        try {
          standin::TRegistry reg;
          reg.RootKey = standin::HKEY_LOCAL_MACHINE;
          if (!reg.OpenKey(Unit1Key, true)) throw standin::ERegistryException("open");
          reg.WriteInteger("P" + std::to_string(child) + "_" + std::to_string(i), i);
        } catch (const standin::Exception&) {
          ++failures;
        }
      }
      // Leaves without running destructors or the rest of the test program. A normal return would
      // let the child go on as a second test runner and clean up the folder the parent still uses.
      _exit(failures == 0 ? 0 : 1);
    }
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // All 80 values, P0_0 to P1_39, must be there. If a process rewrote the file from a copy read
  // before the other's write, that other value would be missing here.
  for (int child = 0; child < 2; ++child)
    for (int i = 0; i < Each; ++i)
      EXPECT_EQ(Read(Unit1Key, "P" + std::to_string(child) + "_" + std::to_string(i)), i);
}

using velstora::testing::AsUnprivileged;

TEST_F(Registry, ReadOnlyStoreIsReadAndNeverChanged) {
  Write(Unit1Key, "Top", 321);
  const std::string before = StoreText();
  const std::filesystem::path folder = dir.path() / "velstora";
  // The outer folder must stay passable for other users, or the unprivileged reads would fail on
  // the way to the store and not on the rights being tested.
  std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all |
                                               std::filesystem::perms::group_exec |
                                               std::filesystem::perms::others_exec);
  std::filesystem::permissions(StoreName(), std::filesystem::perms(0444));
  std::filesystem::permissions(StoreName() + ".lock", std::filesystem::perms(0444));
  std::filesystem::permissions(folder, std::filesystem::perms(0555));
  {
    // Root is not held back by permission bits, so the rights are dropped for this block. They
    // come back at its end, and the checks after it run with the original ones.
    AsUnprivileged unprivileged;
    if (!unprivileged.Active()) GTEST_SKIP() << "cannot drop file access rights here";
    EXPECT_EQ(Read(Unit1Key, "Top"), 321);
    standin::TRegistry reg;
    reg.RootKey = standin::HKEY_LOCAL_MACHINE;
    // Asking to create a key that already exists needs no write, so it succeeds even here. The
    // missing key further down does need one, and that open returns false.
    ASSERT_TRUE(reg.OpenKey(Unit1Key, true));
    EXPECT_THROW(reg.WriteInteger("Top", 5), standin::ERegistryException);
    EXPECT_FALSE(reg.OpenKey("SOFTWARE\\ZEB\\Other", true));
  }
  EXPECT_EQ(StoreText(), before);
  // Exactly the store and its lock: the refused writes left no temporary file behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 2);
}

TEST_F(Registry, StoreFolderThatIsAFileFailsWritesOnly) {
  std::filesystem::remove(dir.path() / "velstora");
  WriteBytes(dir / "velstora", Bytes("not a folder"));
  EXPECT_EQ(Read(Unit1Key, "Top"), std::nullopt);
  standin::TRegistry reg;
  reg.RootKey = standin::HKEY_LOCAL_MACHINE;
  EXPECT_FALSE(reg.OpenKey(Unit1Key, true));
  // Needed for the next check: with the root open, WriteInteger fails because the store cannot be
  // written, not because no key is open.
  EXPECT_TRUE(reg.OpenKey("", false));  // the root itself is always there
  EXPECT_THROW(reg.WriteInteger("Top", 1), standin::ERegistryException);
  EXPECT_EQ(Text(ReadBytes(dir / "velstora")), "not a folder");
}

// Whoever may write the store's folder (a shared one, or a user's own when root runs with the
// user's settings) may have put a link at the store's name. A write replaces the link by a
// regular file and never writes what it points to; what that file held is kept in the store.
TEST_F(Registry, LinkAtTheStoreNameIsReplacedNeverWrittenThrough) {
  const std::filesystem::path elsewhere = dir.path() / "elsewhere";
  std::filesystem::create_directory(elsewhere);
  const std::string other = "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Other]\n\"X\"=dword:00000007\n";
  WriteBytes(elsewhere / "notes.reg", Bytes(other));
  struct Case {
    const char* what;
    std::filesystem::path to;  // what the link names
    bool carried;              // the named file's keys are in the new store
  };
  const Case cases[] = {
      {"a file elsewhere", elsewhere / "notes.reg", true},
      {"a file elsewhere, named relative to the link", "../elsewhere/notes.reg", true},
      {"a name that does not exist yet", elsewhere / "absent.reg", false},
      {"a folder", elsewhere, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the name itself, whether it is a link or the regular file of the round before, and
    // does not touch what a link points to.
    std::filesystem::remove(StoreName());
    std::filesystem::create_symlink(c.to, StoreName());
    Write(Unit1Key, "Top", 321);

    // symlink_status looks at the name without following it. A plain is_regular_file on the path
    // would also accept a link to a regular file.
    ASSERT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(StoreName())));
    EXPECT_EQ(Read(Unit1Key, "Top"), 321);
    EXPECT_EQ(Read("Other", "X"), c.carried ? std::optional<int32_t>(7) : std::nullopt);
    EXPECT_EQ(Text(ReadBytes(elsewhere / "notes.reg")), other);
    EXPECT_FALSE(std::filesystem::exists(elsewhere / "absent.reg"));
    EXPECT_EQ(std::filesystem::status(StoreName()).permissions(), std::filesystem::perms(0600));
  }
  EXPECT_EQ(velstora::testing::Entries(elsewhere), std::vector<std::string>{"notes.reg"});
  EXPECT_EQ(velstora::testing::Entries(dir.path() / "velstora"),
            (std::vector<std::string>{"registry.reg", "registry.reg.lock"}));
}

// The lock is never taken through a link either: the write fails and changes nothing.
TEST_F(Registry, LinkAtTheLockFailsWritesAndChangesNothing) {
  Write(Unit1Key, "Top", 1);
  const std::string before = StoreText();
  const std::string victim = dir / "victim";
  WriteBytes(victim, Bytes("keep"));
  std::filesystem::remove(StoreName() + ".lock");
  std::filesystem::create_symlink(victim, StoreName() + ".lock");
  standin::TRegistry reg;
  reg.RootKey = standin::HKEY_LOCAL_MACHINE;
  // Opening an existing key without create only reads, so the link at the lock does not matter
  // yet; the write below is the first step that needs the lock.
  ASSERT_TRUE(reg.OpenKey(Unit1Key, false));
  EXPECT_THROW(reg.WriteInteger("Top", 2), standin::ERegistryException);
  EXPECT_EQ(StoreText(), before);
  EXPECT_EQ(Text(ReadBytes(victim)), "keep");
}

// The store stays the file it was, as far as its reader can tell: its mode bits, its owner and
// group (root writing a user's store leaves it the user's); a killed writer's temporary file
// beside it goes with the next write.
TEST_F(Registry, RewriteKeepsTheStoresModeAndOwnerAndClearsAKilledWritersTemporary) {
  Write(Unit1Key, "Top", 1);
  // Differs from the 0600 that a newly made store gets, so a rewrite that forgot to carry the mode
  // over would be noticed.
  std::filesystem::permissions(StoreName(), std::filesystem::perms(0640));
  // Only root may give a file to another user, so the owner and group are checked only when the
  // test runs as root; the mode and the stale file are checked either way.
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(StoreName().c_str(), 65534, 65534), 0);
  }
  const std::string stale = dir / "velstora/.registry.reg.velstora-999999-0-1.tmp";
  WriteBytes(stale, Bytes("left by a kill"));

  Write(Unit1Key, "Top", 2);
  EXPECT_EQ(Read(Unit1Key, "Top"), 2);
  struct stat st {};
  ASSERT_EQ(stat(StoreName().c_str(), &st), 0);
  // The mask drops the file type bits from st_mode and leaves the permission, set-id and sticky
  // bits.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  if (root) {
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
  }
  EXPECT_FALSE(std::filesystem::exists(stale));
}

TEST(RegistryStorePath, FollowsTheConfigFolderRules) {
  struct Case {
    const char* config;  // nullptr: unset
    const char* home;
    std::optional<std::string> expected;
  };
  // Only an absolute XDG_CONFIG_HOME is used. Unset, empty and relative values all fall back to
  // .config below HOME.
  const Case cases[] = {
      {"/cfg", "/home/u", "/cfg/velstora/registry.reg"},
      {nullptr, "/home/u", "/home/u/.config/velstora/registry.reg"},
      {"", "/home/u", "/home/u/.config/velstora/registry.reg"},
      {"relative/cfg", "/home/u", "/home/u/.config/velstora/registry.reg"},
  };
  for (const Case& c : cases) {
    if (c.config != nullptr) {
      setenv("XDG_CONFIG_HOME", c.config, 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
    setenv("HOME", c.home, 1);
    EXPECT_EQ(velstora::RegistryStorePath(), c.expected) << (c.config ? c.config : "(unset)");
  }
}

// A reader parses only the key it opens; what it gets must be what the whole store holds for it,
// whatever the file does around the key.
TEST(RegStore, OneKeyReadAloneHoldsWhatTheWholeStoreHolds) {
  // Each section is a trap for a reader that searches for one key: a section line swallowed by a
  // continuation, UNIT10 that begins with UNIT1, a header without its bracket, a deleted section,
  // and the same key again in lower case. Aboutman has no section of its own and exists only
  // through Below.
  const std::string text =
      "REGEDIT4\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEB\\VELSTORA\\UNIT1]\n"
      "\"Top\"=dword:1\n"
      "\"Blob\"=hex:01,\\\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEB\\VELSTORA\\UNIT1\\Swallowed]\n"
      "\"Left\"=dword:2\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEB\\VELSTORA\\UNIT10]\n"
      "\"Width\"=dword:3\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEB\\VELSTORA\\UNIT1\n"
      "\"Height\"=dword:4\n"
      "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEB\\VELSTORA\\UNIT1]\n"
      "\"Height\"=dword:5\n"
      "[hkey_local_machine\\software\\zeb\\velstora\\unit1]\n"
      "\"TOP\"=dword:6\n"
      "\"Height\"=dword:7\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEB\\BRUMVEKA\\Aboutman\\Below]\n";
  const RegStore whole = RegStore::Parse(text);
  for (const char* path :
       {"HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEB\\VELSTORA\\UNIT1",
        "HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEB\\VELSTORA\\UNIT10",
        "HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEB\\VELSTORA\\UNIT1\\Swallowed",
        "HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEB\\BRUMVEKA\\Aboutman",
        "HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEB", "HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEB\\VELSTORA\\UNIT"}) {
    SCOPED_TRACE(path);
    const RegStore one = RegStore::ParseKey(text, path);
    EXPECT_EQ(one.KeyExists(path), whole.KeyExists(path));
    for (const char* name : {"Top", "Blob", "Left", "Width", "Height"}) {
      const RegStore::Value* a = whole.FindValue(path, name);
      const RegStore::Value* b = one.FindValue(path, name);
      // Asserts that both stores have the value or both lack it, so the single null check that
      // follows covers both pointers.
      ASSERT_EQ(a == nullptr, b == nullptr) << name;
      if (a != nullptr) {
        EXPECT_EQ(a->Data, b->Data) << name;
      }
    }
  }
  // The first section's values, the later ones' merged into it: Top from the last, Left because
  // the section line after a continuation is part of the value before it, Height from the only
  // readable section that has it.
  const RegStore unit1 =
      RegStore::ParseKey(text, "HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEB\\VELSTORA\\UNIT1");
  ASSERT_EQ(unit1.Keys().size(), 1u);
  // Top keeps its first spelling and takes the data of the later TOP, 6 in full form. Blob is
  // absent because the swallowed section line makes its hex data unreadable. The heights 4 and 5
  // stand under headers that do not open this key.
  const std::vector<RegStore::Value> expected = {
      {"Top", "dword:00000006"}, {"Left", "dword:00000002"}, {"Height", "dword:00000007"}};
  EXPECT_EQ(unit1.Keys()[0].Values, expected);
}

// Whatever Parse is given, what Serialize writes parses back to itself.
TEST(RegStore, SerializedFormIsStableForAnyInput) {
  // Whole lines are mixed with single quotes, backslashes and brackets, so that joining them at
  // random yields both valid stores and lines broken in unexpected places.
  const char* pieces[] = {"REGEDIT4\n",
                          "[HKEY_LOCAL_MACHINE\\A]\n",
                          "[hkey_local_machine\\a\\B]\n",
                          "\"Top\"=dword:00000141\n",
                          "\"top\"=\"x\\\"y\"\n",
                          "@=hex:01,\\\n",
                          "  02,03\n",
                          "\"v\"=hex(7):41,00\n",
                          "\r\n",
                          "\"",
                          "\\",
                          "=",
                          "[",
                          "]",
                          "dword:",
                          "\n",
                          "\x81\x40",
                          "; note\n",
                          "\"w\"=dword:2a\n",
                          "\"u\"=hex(4):2A,00,\\\n",
                          "[HKEY_LOCAL_MACHINE\\-Gone]\n",
                          "\"s\"=\"a\\\\b\"\n"};
  std::mt19937 random(11);
  for (int round = 0; round < 300; ++round) {
    // Every other round starts with the header, since text without it is not read as a store and
    // would leave most of the parser untried. A count of zero is possible too, which covers the
    // empty input.
    std::string text = round % 2 ? "REGEDIT4\n" : "";
    const int count = static_cast<int>(random() % 40);
    for (int i = 0; i < count; ++i) text += pieces[random() % std::size(pieces)];
    const std::string once = RegStore::Parse(text).Serialize();
    // The first pass may change the text, so the comparison starts from its result: a second pass
    // must give exactly the same bytes. The original input is printed on failure.
    EXPECT_EQ(RegStore::Parse(once).Serialize(), once) << text;
  }
}

}  // namespace
