#include "cli/runcli.h"
#include "cli/commands.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>

#include "base/exceptions.h"
#include "base/version.h"
#include "core/messages.h"
#include "core/savelayout.h"
#include "tests/support/datahome.h"
#include "tests/support/system.h"
#include "tests/support/tempdir.h"

namespace velstora {
namespace {

using velstora::cli::CliHooks;
using velstora::cli::RunCli;
using velstora::testing::Entries;
using velstora::testing::Feature;
using velstora::testing::PatternBytes;
using velstora::testing::PrivateDataHome;
using velstora::testing::ReadBytes;
using velstora::testing::TempDir;
using velstora::testing::WriteBytes;
using Bytes = std::vector<unsigned char>;
namespace fs = std::filesystem;

const std::string Written = "データを書き換えました。";

struct Result {
  int code;
  std::string out, err;
};

Result RunCliWith(const std::vector<std::string>& args, const CliHooks& hooks = {}) {
  std::ostringstream out, err;
  const int code = RunCli(args, out, err, hooks);
  return {code, out.str(), err.str()};
}

std::size_t At(int character, int slot, int field) {
  return static_cast<std::size_t>(*RecordBase(character, slot) +
                                  SheetFields[static_cast<std::size_t>(field)].AttributeIndex);
}

std::string With(const std::string& pattern, const std::string& value) {
  return velstora::SubstituteArg(pattern, value);
}

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A few bytes past the last record, as a real save carries more than the records.
    original = PatternBytes(static_cast<std::size_t>(MinimumSaveSize) + 17, 5);
    // Slot 1, character 1 holds values that show every sign and width.
    const Bytes known = {0x00, 0x64, 0x7F, 0x80, 0xC8, 0xFF, 0x07, 0x01, 0x02};
    for (int f = 0; f < 9; ++f) original[At(0, 0, f)] = known[static_cast<std::size_t>(f)];
    WriteBytes(save, original);
  }
  // Nothing written: the file as it was, no backup, no third copy.
  void ExpectUntouched() {
    EXPECT_EQ(ReadBytes(save), original);
    EXPECT_FALSE(fs::exists(backup));
    EXPECT_FALSE(fs::exists(save + ".swap"));
  }

  TempDir dir;
  const std::string save = dir / "KOUKAI2.DAT";
  const std::string backup = dir / "KOUKAI2.BAK";
  Bytes original;
};

TEST_F(CliTest, ShowPrintsTheBoxTextsUnderTheCaptionsAligned) {
  // Full-width characters take two columns, the half-width katakana of 航海ﾚﾍﾞﾙ one.
  const std::string expected =
      "セーブ番号  キャラクター  統制率  航海術  知識  直感  勇気  剣技  魅力  航海ﾚﾍﾞﾙ  戦術ﾚﾍﾞﾙ\n"
      "         1  ジョアン           0     100   127  -128   -56    -1     7         1         "
      "2\n";
  for (const auto& who : {"1", "ジョアン"}) {
    const Result r = RunCliWith({"show", save, "--slot", "1", "--character", who});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.err, "");
  }
}

// Every record of every slot, in slot and then character order, each value the signed byte.
TEST_F(CliTest, ShowListsEveryRecordOfTheChosenSlots) {
  for (const auto& slot : std::vector<std::string>{"", "1", "7", "10"}) {
    SCOPED_TRACE(slot);
    std::vector<std::string> args = {"show", save};
    if (!slot.empty()) args.insert(args.end(), {"--slot", slot});
    const Result r = RunCliWith(args);
    ASSERT_EQ(r.code, 0) << r.err;
    std::istringstream lines(r.out);
    std::string line;
    std::getline(lines, line);
    EXPECT_TRUE(line.starts_with("セーブ番号  キャラクター  統制率")) << line;
    for (int s = 0; s < SlotCount; ++s) {
      if (!slot.empty() && s + 1 != std::stoi(slot)) continue;
      for (int c = 0; c < CharacterCount; ++c) {
        ASSERT_TRUE(std::getline(lines, line));
        std::istringstream cells(line);
        std::string number, name;
        cells >> number >> name;
        EXPECT_EQ(number, std::to_string(s + 1));
        EXPECT_EQ(name, CharacterCaptions[static_cast<std::size_t>(c)]);
        for (int f = 0; f < 9; ++f) {
          int value = 0;
          cells >> value;
          EXPECT_EQ(value, static_cast<int8_t>(original[At(c, s, f)])) << line;
        }
      }
    }
    EXPECT_FALSE(std::getline(lines, line)) << line;
  }
}

TEST_F(CliTest, ShowJsonNamesFieldsAndRecordsWithSignedValuesAndRawBytes) {
  const Result r = RunCliWith({"show", save, "--json", "--slot", "1"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string fields =
      "\"fields\": [\n"
      "    {\"key\": \"leadership\", \"caption\": \"統制率\", \"index\": 0},\n";
  const std::string last_field =
      "    {\"key\": \"battle-level\", \"caption\": \"戦術ﾚﾍﾞﾙ\", \"index\": 9}\n  ],";
  const std::string first_record =
      "{\"slot\": 1, \"character\": 1, \"name\": \"ジョアン\", \"offset\": 3426, "
      "\"values\": [0, 100, 127, -128, -56, -1, 7, 1, 2], "
      "\"bytes\": [0, 100, 127, 128, 200, 255, 7, 1, 2]}";
  // The name as a JSON string: a Windows path's backslashes escaped.
  std::string quoted;
  for (char c : save) quoted += c == '\\' ? std::string("\\\\") : std::string(1, c);
  EXPECT_TRUE(r.out.starts_with("{\n  \"file\": \"" + quoted +
                                "\",\n  \"size\": " + std::to_string(original.size()) + ",\n"))
      << r.out;
  EXPECT_NE(r.out.find(fields), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(last_field), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(first_record), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"slot\": 1, \"character\": 6, \"name\": \"アル\", \"offset\": 3676"),
            std::string::npos);
  EXPECT_EQ(r.out.find("\"slot\": 2"), std::string::npos);
}

struct SetCase {
  std::vector<std::string> words;  // after "set FILE"
  std::map<std::size_t, unsigned char> changes;
};

// Exactly the named bytes change; the backup is the file as it was.
TEST_F(CliTest, SetWritesTheNamedBytesAfterBackingUp) {
  const SetCase cases[] = {
      {{"--slot", "1", "--character", "1", "leadership=42"}, {{At(0, 0, 0), 42}}},
      {{"--slot", "1", "--character", "1", "統制率=-1"}, {{At(0, 0, 0), 0xFF}}},
      {{"--character", "アル", "--slot", "10", "battle-level=5"}, {{At(5, 9, 8), 5}}},
      {{"--slot=4", "--character=5", "navigation-level=$7F"}, {{At(4, 3, 7), 0x7F}}},
      {{"--slot", "2", "--character", "カタリーナ", "charm= 12 ", "航海ﾚﾍﾞﾙ=255", "courage=-128"},
       {{At(1, 1, 6), 12}, {At(1, 1, 7), 0xFF}, {At(1, 1, 4), 0x80}}},
      {{"--slot", "3", "--character", "3", "knowledge=0x1f", "swordplay=007", "intuition=+7",
        "seamanship=-0", "戦術ﾚﾍﾞﾙ=X10"},
       {{At(2, 2, 2), 0x1F},
        {At(2, 2, 5), 7},
        {At(2, 2, 3), 7},
        {At(2, 2, 1), 0},
        {At(2, 2, 8), 0x10}}},
      // What a Japanese input method types: full-width digits, signs, $ and letters, the minus
      // sign, the ideographic space, and the captions' full-width katakana.
      {{"--slot", "１０", "--character", "６", "航海レベル=－５", "戦術レベル=＄１Ｆ",
        "courage=\u22127", "charm=\u3000１２\u3000", "ｌｅａｄｅｒｓｈｉｐ＝０ｘ７ｆ"},
       {{At(5, 9, 7), 0xFB},
        {At(5, 9, 8), 0x1F},
        {At(5, 9, 4), 0xF9},
        {At(5, 9, 6), 12},
        {At(5, 9, 0), 0x7F}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.words));
    WriteBytes(save, original);
    fs::remove(backup);
    std::vector<std::string> args = {"set", save};
    args.insert(args.end(), c.words.begin(), c.words.end());
    const Result r = RunCliWith(args);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, Written + "\n");
    Bytes expected = original;
    for (const auto& [at, byte] : c.changes) expected[at] = byte;
    EXPECT_EQ(ReadBytes(save), expected);
    EXPECT_EQ(ReadBytes(backup), original);
  }
}

// A backup that cannot be made, with no history to keep the file either, stops the write: exit 3,
// nothing written, the old backup as it was; --no-backup writes all the same and leaves the backup
// alone. With the history, the generation is copy enough, and the backup's failure is said.
TEST_F(CliTest, NoWriteWithoutABackupUnlessAskedFor) {
  struct Case {
    const char* what;
    std::string name;                               // the save written
    std::function<void(const std::string&)> block;  // makes its backup impossible
    std::string backup;                             // the backup's name, or none
    std::optional<Feature> needs = std::nullopt;    // what the system must have for the case
  };
  const std::string wild = dir / "SAVE?.DAT";
  const Case cases[] = {
      {"a folder", save, [](const std::string& b) { fs::create_directory(b); }, backup},
      {"a FIFO", save, [](const std::string& b) { ASSERT_TRUE(testing::MakeFifo(b)); }, backup,
       Feature::Fifos},
      {"read-only", save,
       [&](const std::string& b) {
         WriteBytes(b, PatternBytes(100, 7));
         ASSERT_EQ(::chmod(b.c_str(), 0444), 0);
       },
       backup},
      {"the save itself", backup, [](const std::string&) {}, ""},
      {"a wildcard", wild, [](const std::string&) {}, "", Feature::WildcardNames},
  };
  Bytes expected = original;
  expected[At(0, 0, 6)] = 9;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needs && testing::Lacks(*c.needs)) {
      std::cout << "[ SKIPPED ROW ] " << c.what << ": " << *testing::Lacks(*c.needs) << "\n";
      continue;
    }
    WriteBytes(c.name, original);
    if (!c.backup.empty()) c.block(c.backup);
    const auto before = Entries(dir.path());
    const std::vector<std::string> set = {"set",         c.name, "--slot", "1",
                                          "--character", "1",    "charm=9"};
    {
      PrivateDataHome blocked;
      blocked.Block();
      const std::string no_history = With(FolderRefusedText, blocked.App());
      Result r = RunCliWith(set);
      EXPECT_EQ(r.code, 3);
      EXPECT_NE(r.err.find("書き込みませんでした。"), std::string::npos) << r.err;
      EXPECT_NE(r.err.find(no_history), std::string::npos) << r.err;
      EXPECT_NE(r.err.find("--no-backup"), std::string::npos) << r.err;
      EXPECT_EQ(r.err.find(Written), std::string::npos) << r.err;
      EXPECT_EQ(ReadBytes(c.name), original);
      EXPECT_EQ(Entries(dir.path()), before);

      std::vector<std::string> forced = set;
      forced.insert(forced.begin() + 2, "--no-backup");
      r = RunCliWith(forced);
      EXPECT_EQ(r.code, 0) << r.err;
      EXPECT_EQ(r.err, Written + "\n" + no_history + "\n");
      EXPECT_EQ(ReadBytes(c.name), expected);
      EXPECT_EQ(Entries(dir.path()), before);
      if (c.what == std::string("read-only")) {
        EXPECT_EQ(ReadBytes(c.backup), PatternBytes(100, 7));
      }
    }

    WriteBytes(c.name, original);
    const Result r = RunCliWith(set);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(r.err.starts_with(Written + "\n")) << r.err;
    EXPECT_TRUE(r.err.ends_with(With(KeptInHistoryText, "1") + "\n")) << r.err;
    EXPECT_EQ(ReadBytes(c.name), expected);
    EXPECT_EQ(Entries(dir.path()), before);
    // A read-only file goes on Windows only once it may be written.
    if (fs::is_regular_file(backup))
      fs::permissions(backup, fs::perms::owner_write, fs::perm_options::add);
    fs::remove_all(backup);
    fs::remove(wild);
    WriteBytes(save, original);
  }
  EXPECT_EQ(RunCliWith({"set", save, "--no-backup", "--no-backup", "--slot", "1", "--character",
                        "1", "charm=9"})
                .code,
            2);
  EXPECT_EQ(RunCliWith({"show", save, "--no-backup"}).code, 2);
}

// A blank is part of a name: the backup is of exactly the file written, beside files whose names
// differ only by blanks.
TEST_F(CliTest, TheBackupIsOfTheFileWrittenBlanksAndAll) {
  const std::string blank = dir / " K.DAT ";
  const std::string plain = dir / "K.DAT";
  WriteBytes(blank, original);
  WriteBytes(plain, PatternBytes(original.size(), 9));
  const Result r = RunCliWith({"set", blank, "--slot", "1", "--character", "1", "charm=9"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(ReadBytes(dir / " K.BAK"), original);
  EXPECT_FALSE(fs::exists(dir / "K.BAK"));
  EXPECT_EQ(ReadBytes(plain), PatternBytes(original.size(), 9));
  Bytes expected = original;
  expected[At(0, 0, 6)] = 9;
  EXPECT_EQ(ReadBytes(blank), expected);
  // And restore swaps exactly those two.
  EXPECT_EQ(RunCliWith({"restore", blank}).code, 0);
  EXPECT_EQ(ReadBytes(blank), original);
  EXPECT_EQ(ReadBytes(dir / " K.BAK"), expected);
  EXPECT_EQ(ReadBytes(plain), PatternBytes(original.size(), 9));
}

std::string OptionFirst(const std::string& option) {
  return "コマンドを先に書いて下さい。オプション " + option +
         " はコマンドとファイル名の後に置きます（例: velstora-cli show KOUKAI2.DAT --slot 1）。";
}

struct BadCase {
  std::vector<std::string> args;  // "FILE" stands for the save, "SHORT" for a short file
  std::string message;            // a line of standard error
};

// Refused before anything is written: exit 2, the reason on standard error, no file touched.
TEST_F(CliTest, BadInputIsRefusedWithNothingWritten) {
  const std::string missing = dir / "NONE.DAT";
  const std::string short_file = dir / "SHORT.DAT";
  WriteBytes(short_file, PatternBytes(static_cast<std::size_t>(MinimumSaveSize) - 1));
  const std::string too_short = With(TooShortForSaveText, short_file);
  const std::string open_error = With("ﾌｧｲﾙ %s は開けません\nそのファイルはありません。", missing);
  const std::string see_help = "使い方は velstora-cli --help で表示します。";
  const std::string folder = dir / "folder";
  fs::create_directory(folder);
  const BadCase cases[] = {
      {{"show", missing}, open_error},
      {{"show", folder}, With("ﾌｧｲﾙ %s は開けません\nフォルダーです。", folder)},
      {{"show", "/dev/null"}, "ﾌｧｲﾙ /dev/null は開けません\n通常のファイルではありません。"},
      {{"set", missing, "--slot", "1", "--character", "1", "leadership=1"}, open_error},
      {{"diff", "FILE", missing}, open_error},
      {{"restore", missing}, open_error},
      {{"show", "SHORT"}, too_short},
      {{"set", "SHORT", "--slot", "1", "--character", "1", "leadership=1"}, too_short},
      {{"diff", "SHORT", "FILE"}, too_short},
      {{"show", "FILE", "--slot", "0"}, "セーブ番号「0」は 1 から 10 の数ではありません。"},
      {{"show", "FILE", "--slot", "11"}, "セーブ番号「11」は 1 から 10 の数ではありません。"},
      {{"set", "FILE", "--slot", "x", "--character", "1", "leadership=1"},
       "セーブ番号「x」は 1 から 10 の数ではありません。"},
      {{"set", "FILE", "--slot", "1", "--character", "7", "leadership=1"},
       "キャラクター「7」はありません。1 から 6 の数か、タブの名前で指定して下さい。"},
      {{"set", "FILE", "--slot", "1", "--character", "ジョ", "leadership=1"},
       "キャラクター「ジョ」はありません。1 から 6 の数か、タブの名前で指定して下さい。"},
      {{"set", "FILE", "--slot", "1", "--character", "1", "luck=1"},
       "項目「luck」はありません。項目の一覧は velstora-cli --help で表示します。"},
      {{"set", "FILE", "--slot", "1", "--character", "1", "leadership=abc"},
       "統制率: 'abc' は整数ではありません."},
      {{"set", "FILE", "--slot", "1", "--character", "1", "leadership="},
       "統制率: '' は整数ではありません."},
      {{"set", "FILE", "--slot", "1", "--character", "1", "leadership=１２ｘ"},
       "統制率: '12x' は整数ではありません."},
      // What was typed goes in after the caption, as it stands.
      {{"set", "FILE", "--slot", "1", "--character", "1", "courage=%s"},
       "勇気: '%s' は整数ではありません."},
      {{"set", "FILE", "--slot", "1", "--character", "1", "%s=1"},
       "項目「%s」はありません。項目の一覧は velstora-cli --help で表示します。"},
      {{"set", "FILE", "--slot", "１１", "--character", "1", "leadership=1"},
       "セーブ番号「１１」は 1 から 10 の数ではありません。"},
      {{"set", "FILE", "--slot", "1", "--character", "1", "courage=300"},
       "勇気: 「300」は -128 から 255 の範囲にありません。"},
      {{"set", "FILE", "--slot", "1", "--character", "1", "courage=-129"},
       "勇気: 「-129」は -128 から 255 の範囲にありません。"},
      // The first value is good: all are checked before the backup or the file is touched.
      {{"set", "FILE", "--slot", "1", "--character", "1", "leadership=1", "charm=$100"},
       "魅力: 「$100」は -128 から 255 の範囲にありません。"},
      {{"set", "FILE", "--slot", "1", "--character", "1", "leadership=1", "統制率=2"},
       "項目 統制率 が二度指定されています。"},
      {{"set", "FILE", "--slot", "1", "--character", "1", "leadership"},
       "「leadership」に = がありません。項目=値 の形で指定して下さい。"},
      {{"set", "FILE", "--character", "1", "leadership=1"},
       "set には --slot と --character が必要です。"},
      {{"set", "FILE", "--slot", "1", "--character", "1"},
       "書き換える項目を 項目=値 の形で指定して下さい。"},
      {{"set", "FILE", "--slot", "1", "--slot", "2", "--character", "1", "leadership=1"},
       "オプション --slot が二度指定されています。"},
      {{"set", "FILE", "--json", "--slot", "1", "--character", "1", "leadership=1"},
       "オプション --json はこのコマンドでは使えません。"},
      {{"show", "FILE", "--slot"}, "オプション --slot には値が必要です。"},
      {{"show", "FILE", "--force"}, "オプション --force はありません。"},
      // The command comes first; an option before it says so.
      {{"--slot", "3", "show", "FILE"}, OptionFirst("--slot")},
      {{"--character=1", "set", "FILE", "--slot", "1", "leadership=1"}, OptionFirst("--character")},
      {{"--json", "diff", "FILE", "FILE"}, OptionFirst("--json")},
      {{"--force", "show", "FILE"}, "オプション --force はありません。"},
      {{"show", "FILE", "FILE"}, "ファイル名の数が正しくありません。"},
      {{"diff", "FILE"}, "ファイル名の数が正しくありません。"},
      {{"edit", "FILE"}, "コマンド edit はありません。"},
      {{}, "コマンドが指定されていません。"},
      {{"restore", "FILE"}, With("バックアップ %s がありません。", backup)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    std::vector<std::string> args = c.args;
    for (auto& word : args) {
      if (word == "FILE") word = save;
      if (word == "SHORT") word = short_file;
    }
    const Result r = RunCliWith(args);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.message + "\n"), std::string::npos) << r.err;
    ExpectUntouched();
    EXPECT_FALSE(fs::exists(dir / "SHORT.BAK"));
  }
  // A wrong command line points to the help; a wrong value does not need to.
  EXPECT_NE(RunCliWith({"show", save, "--force"}).err.find(see_help), std::string::npos);
  EXPECT_NE(RunCliWith({"--slot", "1", "show", save}).err.find(see_help), std::string::npos);
  EXPECT_EQ(RunCliWith({"show", save, "--slot", "0"}).err.find(see_help), std::string::npos);
}

TEST_F(CliTest, RestoreRefusesAShortBackupOrOneItIsItself) {
  WriteBytes(backup, PatternBytes(100));
  Result r = RunCliWith({"restore", save});
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.err, With(TooShortForSaveText, backup) + "\n");
  EXPECT_EQ(ReadBytes(save), original);
  EXPECT_EQ(ReadBytes(backup), PatternBytes(100));

  // A save named like its own backup: nothing to swap with.
  WriteBytes(backup, original);
  r = RunCliWith({"restore", backup});
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.err, With("ファイル %s はそれ自身のバックアップです。", backup) + "\n");
  EXPECT_EQ(ReadBytes(backup), original);
}

TEST_F(CliTest, RestoreSwapsTheFileAndItsBackupAndASecondOneSwapsBack) {
  ASSERT_EQ(RunCliWith({"set", save, "--slot", "5", "--character", "2", "courage=99"}).code, 0);
  const Bytes edited = ReadBytes(save);
  ASSERT_NE(edited, original);
  ASSERT_EQ(ReadBytes(backup), original);

  const std::string restored = With("ファイル %s とバックアップを入れ替えました。", save) + "\n";
  Result r = RunCliWith({"restore", save});
  EXPECT_EQ(r.code, 0) << r.err;
  // Its success is its result: on standard output, as every command's result is.
  EXPECT_EQ(r.out, restored);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadBytes(save), original);
  EXPECT_EQ(ReadBytes(backup), edited);
  EXPECT_FALSE(fs::exists(save + ".swap"));

  r = RunCliWith({"restore", save});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(ReadBytes(save), edited);
  EXPECT_EQ(ReadBytes(backup), original);
  EXPECT_FALSE(fs::exists(save + ".swap"));
}

// A damaged save of any size is what restoring is for; the backup must be a save.
TEST_F(CliTest, RestoreMendsAShortFile) {
  WriteBytes(backup, original);
  WriteBytes(save, {1, 2, 3});
  const Result r = RunCliWith({"restore", save});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(ReadBytes(save), original);
  EXPECT_EQ(ReadBytes(backup), Bytes({1, 2, 3}));
}

// What a killed swap left under the third name: finished when the backup already took the file's
// place, taken away when it is a copy (whole or cut short) of a name that still stands, and
// otherwise left for the player, with a message that says what it may be.
TEST_F(CliTest, RestoreRecoversWhatAKilledSwapLeft) {
  const Bytes other = PatternBytes(original.size(), 9);
  const std::string third = save + ".swap";
  struct Case {
    const char* what;
    Bytes file;                // the save's content, as the kill left it
    std::optional<Bytes> bak;  // the backup's, none when it is gone
    Bytes left;                // what the third name holds
    int code;
    Bytes file_after, bak_after;
    bool third_stays;
    std::string says;
  };
  const Case cases[] = {
      {"backup moved in, old file waiting", other, std::nullopt, original, 0, other, original,
       false, "前回途中で終わった入れ替えを最後まで行いました"},
      {"copy cut short", original, other, Bytes(original.begin(), original.begin() + 4096), 0,
       other, original, false, "を削除しました"},
      {"whole copy of the backup", original, other, other, 0, other, original, false,
       "を削除しました"},
      {"something else",
       original,
       other,
       {7},
       3,
       original,
       other,
       true,
       "ファイルともバックアップとも違う内容があり"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(save, c.file);
    fs::remove(backup);
    if (c.bak) WriteBytes(backup, *c.bak);
    WriteBytes(third, c.left);
    const Result r = RunCliWith({"restore", save});
    EXPECT_EQ(r.code, c.code) << r.err;
    const std::string& said = c.code == 0 ? r.out : r.err;
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    EXPECT_NE(said.find(third), std::string::npos) << said;
    EXPECT_EQ(ReadBytes(save), c.file_after);
    EXPECT_EQ(ReadBytes(backup), c.bak_after);
    EXPECT_EQ(fs::exists(third), c.third_stays);
    fs::remove(third);
  }
}

// Restore only moves names: a link at either name, or a read-only one, is refused before
// anything moves.
TEST_F(CliTest, RestoreRefusesLinksAndReadOnlyFiles) {
  const std::string secret = dir / "secret";
  const Bytes other = PatternBytes(original.size(), 9);
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::optional<Feature> needs = std::nullopt;
  };
  const Case cases[] = {
      {"link at the backup",
       [&] {
         WriteBytes(secret, other);
         fs::create_symlink(secret, backup);
       },
       Feature::SymbolicLinks},
      {"link at the save",
       [&] {
         WriteBytes(secret, original);
         fs::remove(save);
         fs::create_symlink(secret, save);
         WriteBytes(backup, other);
       },
       Feature::SymbolicLinks},
      {"read-only backup",
       [&] {
         WriteBytes(backup, other);
         ASSERT_EQ(::chmod(backup.c_str(), 0444), 0);
       }},
      {"read-only save",
       [&] {
         WriteBytes(backup, other);
         ASSERT_EQ(::chmod(save.c_str(), 0444), 0);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needs && testing::Lacks(*c.needs)) {
      std::cout << "[ SKIPPED ROW ] " << c.what << ": " << *testing::Lacks(*c.needs) << "\n";
      continue;
    }
    fs::remove(save);
    fs::remove(backup);
    fs::remove(secret);
    WriteBytes(save, original);
    c.arrange();
    const auto names = Entries(dir.path());
    const Result r = RunCliWith({"restore", save});
    EXPECT_EQ(r.code, 3) << r.err;
    EXPECT_NE(r.err.find("入れ替えませんでした。"), std::string::npos) << r.err;
    EXPECT_EQ(Entries(dir.path()), names);
    EXPECT_EQ(ReadBytes(save), original);
    EXPECT_EQ(ReadBytes(backup), other);
    EXPECT_FALSE(fs::is_symlink(backup) && fs::is_symlink(save));
    ::chmod(save.c_str(), 0644);
    ::chmod(backup.c_str(), 0644);
  }
}

// Another program writes a file between the read and the write: its change is kept, ours is not
// written, and the exit code says the write did not happen.
TEST_F(CliTest, AFileChangedSinceTheReadIsNotOverwritten) {
  Bytes theirs = original;
  theirs[0] ^= 0xFF;
  const std::string refused = "は読み込んだ後に変更されたため、書き込みませんでした。";
  CliHooks change_save{[&] { WriteBytes(save, theirs); }};

  Result r =
      RunCliWith({"set", save, "--slot", "1", "--character", "1", "leadership=1"}, change_save);
  EXPECT_EQ(r.code, 3);
  EXPECT_EQ(r.err, "ファイル " + save + " " + refused + "\n");
  EXPECT_EQ(ReadBytes(save), theirs);
  EXPECT_FALSE(fs::exists(backup));

  // Restore looks at the backup only under the lock, so only the save can have changed since.
  const Bytes backed = PatternBytes(original.size(), 3);
  WriteBytes(save, original);
  WriteBytes(backup, backed);
  r = RunCliWith({"restore", save}, change_save);
  EXPECT_EQ(r.code, 3);
  EXPECT_EQ(r.err, "ファイル " + save + " " + refused + "\n");
  EXPECT_EQ(ReadBytes(save), theirs);
  EXPECT_EQ(ReadBytes(backup), backed);
  EXPECT_FALSE(fs::exists(save + ".swap"));
}

// A file that cannot be written (no write bit holds even for root): the window's message with
// its reason in words, exit 3, the file as it was, and the backup of the write before untouched:
// the write is known to be impossible before the backup is replaced.
TEST_F(CliTest, AFailedWriteExitsWithThreeAndKeepsThePreviousBackUp) {
  const Bytes previous = PatternBytes(original.size(), 9);
  WriteBytes(backup, previous);
  ASSERT_EQ(::chmod(save.c_str(), 0444), 0);
  const Result r = RunCliWith({"set", save, "--slot", "1", "--character", "1", "leadership=1"});
  EXPECT_EQ(r.code, 3);
  EXPECT_EQ(r.err, With("ﾌｧｲﾙ %s を作成できません", save) + "\nファイルが読み取り専用です。\n");
  EXPECT_EQ(ReadBytes(save), original);
  EXPECT_EQ(ReadBytes(backup), previous);
}

TEST_F(CliTest, DiffListsEveryDifferingAttributeAndCountsTheOtherBytes) {
  const std::string other = dir / "OTHER.DAT";
  Result r = RunCliWith({"diff", save, save});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "");

  Bytes changed = original;
  changed[At(0, 0, 0)] = 0x05;    // 0 -> 5
  changed[At(0, 0, 4)] = 0x10;    // -56 -> 16
  changed[At(5, 9, 8)] ^= 0x80;   // the very last attribute
  changed[At(2, 4, 6) + 1] ^= 1;  // byte 7 of a record: no attribute
  changed[0] ^= 1;
  changed.insert(changed.end(), {1, 2, 3});
  WriteBytes(other, changed);
  const auto last_old = static_cast<int8_t>(original[At(5, 9, 8)]);
  const auto last_new = static_cast<int8_t>(changed[At(5, 9, 8)]);
  const auto pad = [](int value, std::size_t width) {
    std::string text = std::to_string(value);
    return std::string(width - text.size(), ' ') + text;
  };

  r = RunCliWith({"diff", save, other});
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_EQ(r.out,
            "セーブ番号  キャラクター  項目      変更前  変更後\n"
            "         1  ジョアン      統制率         0       5\n"
            "         1  ジョアン      勇気         -56      16\n"
            "        10  アル          戦術ﾚﾍﾞﾙ  " +
                pad(last_old, 6) + "  " + pad(last_new, 6) +
                "\n"
                "属性以外で異なるバイト: 5\n"
                "ファイルの大きさが異なります: " +
                std::to_string(original.size()) + " → " + std::to_string(changed.size()) +
                " バイト（新しい方が 3 バイト長い）\n");

  r = RunCliWith({"diff", other, save, "--json"});
  EXPECT_EQ(r.code, 1) << r.err;
  // The document carries what the text form says below the table: the other bytes and sizes.
  EXPECT_EQ(
      r.out,
      "{\"changes\": [\n"
      "  {\"slot\": 1, \"character\": 1, \"field\": \"leadership\", \"old\": 5, \"new\": 0},\n"
      "  {\"slot\": 1, \"character\": 1, \"field\": \"courage\", \"old\": 16, \"new\": -56},\n"
      "  {\"slot\": 10, \"character\": 6, \"field\": \"battle-level\", \"old\": " +
          std::to_string(last_new) + ", \"new\": " + std::to_string(last_old) +
          "}\n], \"other_bytes\": 5, \"old_size\": " + std::to_string(changed.size()) +
          ", \"new_size\": " + std::to_string(original.size()) + "}\n");
  // Standard output stays one JSON value; the remark on the other bytes goes beside it.
  EXPECT_NE(r.err.find("属性以外で異なるバイト: 5\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("3 バイト短い"), std::string::npos) << r.err;

  // Only bytes outside the attributes: no attribute differs, so exit 0, with the count.
  changed = original;
  changed[At(1, 1, 6) + 1] ^= 1;
  WriteBytes(other, changed);
  r = RunCliWith({"diff", save, other});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "属性以外で異なるバイト: 1\n");
  r = RunCliWith({"diff", save, other, "--json"});
  EXPECT_EQ(r.code, 0);
  const std::string size = std::to_string(original.size());
  EXPECT_EQ(r.out, "{\"changes\": [], \"other_bytes\": 1, \"old_size\": " + size +
                       ", \"new_size\": " + size + "}\n");
}

TEST_F(CliTest, HelpListsCommandsFieldsAndExitCodesAndVersionIsTheProjects) {
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"--help"}, {"-h"}, {"show", "--help"}, {"set", save, "--help"}}) {
    const Result r = RunCliWith(args);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "");
    for (const char* word : {"show FILE", "set FILE", "diff OLD NEW", "restore FILE", "--version"})
      EXPECT_NE(r.out.find(word), std::string::npos) << word;
    for (const auto& field : SheetFields) {
      EXPECT_NE(r.out.find(field.Caption), std::string::npos) << field.Key;
      EXPECT_NE(r.out.find(field.Key), std::string::npos) << field.Key;
    }
    for (const char* code : {"  0  ", "  1  ", "  2  ", "  3  "})
      EXPECT_NE(r.out.find(code), std::string::npos) << code;
  }
  const Result r = RunCliWith({"--version"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, std::string("velstora-cli ") + VersionText + "\n");
}

// Each command's line in --help is written by hand beside the options the table gives it: they
// must name the same options, or the help promises what parsing refuses.
TEST(CliHelp, EachCommandsLineNamesExactlyTheOptionsItTakes) {
  const std::string help = RunCliWith({"--help"}).out;
  for (const cli::Command& command : cli::Commands()) {
    SCOPED_TRACE(command.Name);
    const auto at = help.find("  velstora-cli " + std::string(command.Name) + ' ');
    ASSERT_NE(at, std::string::npos);
    const std::string line = help.substr(at, help.find('\n', at) - at);
    for (const cli::Option& option : cli::Options())
      EXPECT_EQ(line.find(option.Name) != std::string::npos, (command.Options & option.Bit) != 0)
          << option.Name;
  }
}

}  // namespace
}  // namespace velstora
