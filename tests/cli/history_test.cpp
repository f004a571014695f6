// velstora-cli history, and diff of a generation (FILE@N, FILE@original).
#include <time.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "base/exceptions.h"
#include "cli/messages.h"
#include "cli/runcli.h"
#include "core/history.h"
#include "core/messages.h"
#include "core/savelayout.h"
#include "tests/support/datahome.h"
#include "tests/support/system.h"
#include "tests/support/tempdir.h"

namespace velstora {
namespace {

using testing::Entries;
using testing::PatternBytes;
using testing::PrivateDataHome;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;
using Bytes = std::vector<unsigned char>;
namespace fs = std::filesystem;

// The exit code and both streams are kept apart, because the tests check which stream a text goes
// to as well as what it says.
struct Result {
  int code;
  std::string out, err;
};

Result RunCliWith(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int code = cli::RunCli(args, out, err);
  return {code, out.str(), err.str()};
}

// Offset in the save of one attribute byte. All three arguments count from 0, while the program's
// output counts from 1: At(5, 9, 8) is reported as slot 10, character 6. They must name an
// existing record, since the result of RecordBase is dereferenced unchecked.
std::size_t At(int character, int slot, int field) {
  return static_cast<std::size_t>(*RecordBase(character, slot) +
                                  SheetFields[static_cast<std::size_t>(field)].AttributeIndex);
}

// Splitting at blanks makes the comparisons independent of column padding. A date and its time
// become two words, so in a generation's row the count of differing attributes is word 4, not 3.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The newline that ends the text adds no empty last element, so the size is the number of printed
// lines.
std::vector<std::string> Lines(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// 1700000000 is 2023-11-14 22:13:20 UTC; the tests read time in a zone nine hours ahead.
constexpr std::int64_t Epoch = 1700000000;

// Each test starts with a save holding now and with no history; KeepAll adds the three older
// states as generations 1 to 3. The save's own state is not among them until a restore keeps it.
class HistoryCli : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_tz = testing::Variable("TZ");
    // POSIX writes the offset with the sign reversed, so JST-9 is nine hours ahead of UTC. tzset
    // makes the C library take up the change, here and again in TearDown.
    testing::SetVariable("TZ", "JST-9");
    tzset();
    size = static_cast<std::size_t>(MinimumSaveSize) + 17;
    // The original, then two writes: each changes attribute bytes, one also a byte outside them.
    first = PatternBytes(size, 5);
    // Each state is copied from the one before, so differences add up. Flipping the lowest bit
    // changes a byte whatever the pattern put there, and the offsets must all differ, or a later
    // flip would undo an earlier one. Against now, third differs in 1 attribute, second in 2 and
    // first in 4.
    second = first;
    second[At(0, 0, 0)] ^= 1;
    second[At(3, 2, 5)] ^= 1;
    third = second;
    third[At(5, 9, 8)] ^= 1;
    third[0] ^= 1;
    now = third;
    now[At(1, 1, 1)] ^= 1;
    WriteBytes(save, now);
  }
  void TearDown() override {
    testing::SetVariable("TZ", saved_tz);
    tzset();
  }
  // Oldest first, one minute apart, so generation 1 is the original at 07:13:20 and generation 3
  // is from 07:15:20 local time. A failed ASSERT leaves only this function, not the test that
  // called it.
  void KeepAll() {
    const SaveHistory history(save);
    std::int64_t minute = 0;
    for (const Bytes* bytes : {&first, &second, &third})
      ASSERT_TRUE(history.Keep(bytes->data(), bytes->size(), {Epoch + 60 * minute++, 0}).Ok());
  }
  // The index counts from 0, so 1 is the file of generation 2. The history folder is found by the
  // canonical path of the save; weakly_canonical gives one even when the save no longer exists.
  std::string GenerationPath(std::size_t index) const {
    const std::string folder =
        home.FolderFor(testing::Utf8(fs::weakly_canonical(testing::Path(save))));
    return PrivateDataHome::In(folder,
                               Entries(folder)[index]);  // the generations sort before path.txt
  }

  PrivateDataHome home;
  TempDir dir;
  // Members are initialised in the order they are declared, so dir has to stay above save.
  const std::string save = dir / "KOUKAI2.DAT";
  std::size_t size = 0;
  Bytes first, second, third, now;
  std::optional<std::string> saved_tz;
};

TEST_F(HistoryCli, ListsEachGenerationNewestFirstWithWhatDiffersFromTheFileNow) {
  KeepAll();
  const Result r = RunCliWith({"history", save});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const auto lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 4u) << r.out;
  EXPECT_EQ(Words(lines[0]),
            (std::vector<std::string>{"番号", "日時", "大きさ", "今と異なる属性"}));
  const std::string bytes = std::to_string(size);
  EXPECT_EQ(Words(lines[1]), (std::vector<std::string>{"3", "2023-11-15", "07:15:20", bytes, "1"}));
  // Generation 2 lacks the flips at At(5, 9, 8) and At(1, 1, 1), hence 2. Byte 0 differs as well
  // but is no attribute, so this column leaves it out.
  EXPECT_EQ(Words(lines[2]), (std::vector<std::string>{"2", "2023-11-15", "07:14:20", bytes, "2"}));
  EXPECT_EQ(Words(lines[3]),
            (std::vector<std::string>{"1", "2023-11-15", "07:13:20", bytes, "4", "original"}));
  // Right-aligned under their headings.
  EXPECT_TRUE(lines[1].starts_with("   3  2023-11-15 07:15:20")) << lines[1];

  const Result json = RunCliWith({"history", save, "--json"});
  EXPECT_EQ(json.code, 0) << json.err;
  const std::string s = std::to_string(size);
  EXPECT_EQ(json.out,
            "[\n"
            "  {\"number\": 3, \"time\": \"2023-11-15T07:15:20+09:00\", \"size\": " +
                s +
                ", \"differing\": 1, \"original\": false},\n"
                "  {\"number\": 2, \"time\": \"2023-11-15T07:14:20+09:00\", \"size\": " +
                s +
                ", \"differing\": 2, \"original\": false},\n"
                "  {\"number\": 1, \"time\": \"2023-11-15T07:13:20+09:00\", \"size\": " +
                s +
                ", \"differing\": 4, \"original\": true}\n"
                "]\n");
}

TEST_F(HistoryCli, NoHistoryYetIsSaidAndAnEmptyListForScripts) {
  // Having no history is no error: exit 0, with the notice on the error stream. Scripts reading
  // standard output get nothing, or a valid empty list with --json.
  Result r = RunCliWith({"history", save});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, SubstituteArg(NoHistoryText, save) + "\n");
  r = RunCliWith({"history", "--json", save});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "[]\n");
  EXPECT_FALSE(fs::exists(home.App())) << "listing makes nothing";

  // Neither a file nor a history: a name mistyped, said as such.
  const std::string none = dir / "NONE.DAT";
  for (const bool json : {false, true}) {
    r = RunCliWith(json ? std::vector<std::string>{"history", none, "--json"}
                        : std::vector<std::string>{"history", none});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, SubstituteArg(cli::NoFileNoHistoryText, none) + "\n");
  }
}

// A save that is gone still lists its history, to be brought back; a generation that cannot be
// read is said, and the exit code tells a script.
TEST_F(HistoryCli, WhatCannotBeReadIsSaidAndTheRestListed) {
  KeepAll();
  fs::remove(save);
  Result r = RunCliWith({"history", save, "--json"});
  // With no save to compare against, the count is null and the exit code stays 0. The five lines
  // are the two brackets and three generations.
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(Lines(r.out).size(), 5u) << r.out;
  EXPECT_NE(r.out.find("\"differing\": null"), std::string::npos) << r.out;
  EXPECT_TRUE(r.err.starts_with(SubstituteArg(cli::NotComparedText, ""))) << r.err;

  WriteBytes(save, now);
  const std::string damaged = GenerationPath(1);
  // Even a complete save of the right size, written straight into the generation's file, has to be
  // recognised as damage. Only that row loses its count; generation 1 still shows 4.
  WriteBytes(damaged, first);
  // A damaged history is no mistake in the command line: exit 3, listing and restoring alike.
  r = RunCliWith({"history", save});
  EXPECT_EQ(r.code, 3);
  EXPECT_EQ(r.err, SubstituteArg(GenerationDamagedText, damaged) + "\n");
  const auto lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(Words(lines[2])[4], "-");
  EXPECT_EQ(Words(lines[3])[4], "4");
  r = RunCliWith({"restore", save, "--from", "2"});
  EXPECT_EQ(r.code, 3);
  EXPECT_EQ(r.err, SubstituteArg(GenerationDamagedText, damaged) + "\n");
  EXPECT_EQ(ReadBytes(save), now);
}

// The exit code is 1 when the two sides differ and 0 when they are equal. With --json the remark
// about other bytes goes to the error stream, which leaves standard output as pure JSON.
TEST_F(HistoryCli, DiffTakesAGenerationByNumberOrAsTheOriginal) {
  KeepAll();
  Result r = RunCliWith({"diff", save + "@2", save + "@3", "--json"});
  EXPECT_EQ(r.code, 1) << r.err;
  // Attribute values are printed as signed bytes, so a stored 0xC8 would appear as -56.
  const auto last = static_cast<int8_t>(second[At(5, 9, 8)]);
  EXPECT_EQ(r.out,
            "{\"changes\": [\n  {\"slot\": 10, \"character\": 6, \"field\": \"battle-level\", "
            "\"old\": " +
                std::to_string(last) +
                ", \"new\": " + std::to_string(static_cast<int8_t>(third[At(5, 9, 8)])) +
                "}\n], \"other_bytes\": 1, \"old_size\": " + std::to_string(size) +
                ", \"new_size\": " + std::to_string(size) + "}\n");
  EXPECT_EQ(r.err, "属性以外で異なるバイト: 1\n");

  r = RunCliWith({"diff", save + "@original", save});
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_EQ(Lines(r.out).size(), 6u) << r.out;  // heading, four attributes, the other byte
  r = RunCliWith({"diff", save + "@1", save + "@original"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "");

  // A file of the whole name is that file.
  const std::string named = dir / "KOUKAI2.DAT@1";
  // The file holds now, whereas generation 1 differs from the save, so exit 0 shows that the
  // existing file was taken and not the generation.
  WriteBytes(named, now);
  r = RunCliWith({"diff", named, save});
  EXPECT_EQ(r.code, 0) << r.err;
}

TEST_F(HistoryCli, AGenerationThatIsNotThereIsRefused) {
  const std::string other = dir / "OTHER.DAT";
  WriteBytes(other, now);
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  KeepAll();
  const SaveHistory history(other);
  // The history accepts 100 bytes as they are; it is diff that refuses them as too short for a
  // save.
  const Bytes short_save(100, 1);
  ASSERT_TRUE(history.Keep(short_save.data(), short_save.size(), {Epoch, 0}).Ok());
  // Numbers start at 1, so 0 names nothing, just as 9 does with three generations kept. A number
  // too large gets its own message, and a suffix that is neither a number nor the word original is
  // taken as part of the file name.
  for (const Case& c : std::vector<Case>{
           {{"diff", save + "@9", save}, SubstituteArg(NoSuchGenerationText, "9")},
           {{"diff", save, save + "@0"}, SubstituteArg(NoSuchGenerationText, "0")},
           {{"diff", dir / "NONE.DAT@original", save},
            SubstituteArg(NoHistoryText, dir / "NONE.DAT")},
           {{"diff", other + "@1", save}, SubstituteArg(TooShortForSaveText, other + "@1")},
           {{"diff", save + "@99999999999999999999", save},
            SubstituteArg(cli::GenerationOutOfRangeText, "99999999999999999999")},
           {{"diff", save + "@1000000000000", save},
            SubstituteArg(cli::GenerationOutOfRangeText, "1000000000000")},
           {{"diff", save + "@x", save},
            SubstituteArg("ﾌｧｲﾙ %s は開けません\nそのファイルはありません。", save + "@x")},
           {{"history"}, "ファイル名の数が正しくありません。"},
           {{"history", save, other}, "ファイル名の数が正しくありません。"},
           {{"history", save, "--slot", "1"}, "オプション --slot はこのコマンドでは使えません。"},
       }) {
    const Result r = RunCliWith(c.args);
    EXPECT_EQ(r.code, 2) << c.args.back();
    EXPECT_TRUE(r.err.starts_with(c.message + "\n")) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

// restore --from: the file as it is goes into the history first, then the generation takes its
// place through the checked write, so that the number it names undoes it. A save that is gone
// comes back; a word that names no generation writes nothing.
TEST_F(HistoryCli, RestoreFromAGenerationKeepsTheFileFirst) {
  KeepAll();
  // The undo number is null when there was no file to keep before the restore; the output then has
  // no undo line.
  const auto restored = [this](const char* number, const char* undo) {
    std::string text =
        "履歴の番号 " + std::string(number) + " の内容に、ファイル " + save + " を戻しました。\n";
    if (undo != nullptr) text += SubstituteArg(UndoRestoreText, undo) + "\n";
    return text;
  };
  Result r = RunCliWith({"restore", save, "--from", "original"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, restored("1", "4"));
  EXPECT_EQ(ReadBytes(save), first);
  EXPECT_EQ(ReadBytes(dir / "KOUKAI2.BAK"), now);
  // The file now equals generation 1, so the undo line names 1 and no fifth generation is made.
  r = RunCliWith({"restore", save, "--from", "4"});
  EXPECT_EQ(r.out, restored("4", "1"));
  EXPECT_EQ(ReadBytes(save), now);

  fs::remove(save);
  r = RunCliWith({"restore", "--from=2", save});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, restored("2", nullptr));
  EXPECT_EQ(ReadBytes(save), second);

  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{
           {{"restore", save, "--from", "x"}, SubstituteArg(cli::BadGenerationText, "x")},
           {{"restore", save, "--from", "-1"}, SubstituteArg(cli::BadGenerationText, "-1")},
           {{"restore", save, "--from", "99"}, SubstituteArg(NoSuchGenerationText, "99")},
           {{"restore", save, "--from", "99999999999999999999"},
            SubstituteArg(cli::GenerationOutOfRangeText, "99999999999999999999")},
           {{"restore", save, "--from"}, "オプション --from には値が必要です。"},
           {{"restore", save, "--from", "1", "--from", "2"},
            "オプション --from が二度指定されています。"},
           {{"set", save, "--from", "1", "--slot", "1", "--character", "1", "charm=1"},
            "オプション --from はこのコマンドでは使えません。"},
       }) {
    r = RunCliWith(c.args);
    EXPECT_EQ(r.code, 2) << c.args.back();
    EXPECT_TRUE(r.err.starts_with(c.message + "\n")) << r.err;
  }
  EXPECT_EQ(ReadBytes(save), second);
  // Four are the three from KeepAll and the state kept by the first restore. The refused commands
  // added none.
  EXPECT_EQ(SaveHistory(save).List().Generations.size(), 4u);
}

TEST_F(HistoryCli, HelpNamesTheHistoryAndTheGenerationWords) {
  const Result r = RunCliWith({"--help"});
  for (const char* words :
       {"history FILE [--json]", "FILE@N", "FILE@original", "restore FILE [--from 番号|original]"})
    EXPECT_NE(r.out.find(words), std::string::npos) << words;
}

}  // namespace
}  // namespace velstora
