/*
 * Tests a component that keeps an original file name, a backup file name and an error text, and
 * that derives backup names, copies to the backup, copies back and deletes it. The name tests run
 * tables through ExpectNames under a fixed code page and touch no file. The file tests work in a
 * temporary folder of their own and compare file contents as well as results and texts. BackUp
 * derives a name only when the backup name is empty and then stores it, so the order of calls on
 * one object matters. A success does not clear the error text, which is why the tables take a new
 * object for each case.
 */
#include "components/zebbkup.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/codepage.h"
#include "tests/support/system.h"
#include "tests/support/tempdir.h"

namespace {

using velstora::testing::PatternBytes;
using velstora::testing::ReadBytes;
using velstora::testing::TempDir;
using velstora::testing::WriteBytes;
using Bytes = std::vector<unsigned char>;
namespace fs = std::filesystem;

const std::string Wildcards = "ファイル名にワイルドカードが含まれています。";
const std::string BackUpFailed = "バックアップ処理でエラーが発生しました。";

// Sets the code page for one block and puts the former one back at its end, also when an assertion
// leaves the test early, so that later tests do not inherit it.
class CodePageScope {
 public:
  // The old page is read in the initializer, before the body sets the new one; the other way round
  // the destructor would restore the wrong page.
  explicit CodePageScope(CodePage page) : saved_(SystemCodePage()) { SetSystemCodePage(page); }
  ~CodePageScope() { SetSystemCodePage(saved_); }

 private:
  CodePage saved_;
};

// An empty backup marks a name that must be refused with the wildcard text.
struct NameCase {
  std::string name, backup;
};

void ExpectNames(const std::vector<NameCase>& cases) {
  for (const auto& c : cases) {
    TZebBackUpFile backup;
    EXPECT_EQ(backup.MakeBackUpName(c.name), c.backup) << c.name;
    EXPECT_EQ(backup.ErrMsg, c.backup.empty() ? Wildcards : "") << c.name;
    // MakeBackUpName only returns the name; storing it is left to BackUp.
    EXPECT_EQ(backup.BackUpFileName, "");
  }
}

TEST(MakeBackUpName, DerivesTheNameBesideTheFile) {
  CodePageScope utf8(CodePage::Utf8);
  const std::string long_name(300, 'A');
  // The last dot of the last path part starts the extension that .BAK replaces: SAVE.OLD.DAT
  // becomes SAVE.OLD.BAK, while the dot in the folder GAME.V2 does not count. Without an extension
  // .BAK is added, and the parts . and .. keep their dots, so .. gives ...BAK. Wildcards are
  // refused in the last part only, hence GA?E as a folder passes.
  ExpectNames({
      {"C:\\GAME\\KOUKAI2.DAT", "C:\\GAME\\KOUKAI2.BAK"},
      {"C:\\GAME\\koukai2.dat", "C:\\GAME\\koukai2.BAK"},
      {"KOUKAI2.DAT", "KOUKAI2.BAK"},
      {"C:KOUKAI2.DAT", "C:KOUKAI2.BAK"},
      {"D:/GAME/KOUKAI2.DAT", "D:/GAME/KOUKAI2.BAK"},
      {"C:\\GAME\\SAVE", "C:\\GAME\\SAVE.BAK"},
      {"C:\\GAME\\SAVE.OLD.DAT", "C:\\GAME\\SAVE.OLD.BAK"},
      {"C:\\GAME.V2\\SAVE", "C:\\GAME.V2\\SAVE.BAK"},
      {"C:/GAME/", "C:/GAME/.BAK"},
      {".DAT", "~ZEBBKUP.BAK"},
      {"", "~ZEBBKUP.BAK"},
      {"C:\\ソフト\\表.DAT", "C:\\ソフト\\表.BAK"},
      {"C:\\GAME\\SAVE?.DAT", ""},
      {"C:\\GAME\\*", ""},
      {"C:\\GA?E\\SAVE.DAT", "C:\\GA?E\\SAVE.BAK"},
      {"/home/user/game/KOUKAI2.DAT", "/home/user/game/KOUKAI2.BAK"},
      {"AB:C.DAT", "AB:C.BAK"},  // a colon further on is an ordinary character
      {"C:\\GAME\\..", "C:\\GAME\\...BAK"},
      {"C:.", "C:..BAK"},
      {" KOUKAI2.DAT ", " KOUKAI2.BAK"},  // used as it comes, untrimmed
      // The whole name, never cut: a longer name than the system takes fails the copy instead.
      {"C:\\" + long_name + ".DAT", "C:\\" + long_name + ".BAK"},
      {"/" + long_name + "/" + long_name + "/S.DAT", "/" + long_name + "/" + long_name + "/S.BAK"},
  });
}

// Under this page 95 5C is one character, so the search for separators and dots has to step by
// characters, not bytes. The names are built from escapes because the Japanese literals of the
// test above serve as UTF-8.
TEST(MakeBackUpName, TrailBytesOfShiftJisAreNoSeparators) {
  CodePageScope sjis(CodePage::ShiftJis);
  // ソフト = 83 5C 83 74 83 67, 表 = 95 5C: both ソ and 表 end in the byte of "\".
  const std::string soft = "\x83\x5C\x83\x74\x83\x67";
  const std::string hyou = "\x95\x5C";
  ExpectNames({
      {"C:\\" + soft + "\\" + hyou + ".DAT", "C:\\" + soft + "\\" + hyou + ".BAK"},
      {hyou + hyou, hyou + hyou + ".BAK"},
      {"C:\\" + hyou + "?.DAT", ""},
      {"C:\\GAME\\" + hyou, "C:\\GAME\\" + hyou + ".BAK"},
      {"\x95", "\x95.BAK"},  // a lead byte at the very end stands alone
  });
}

// Every test starts with a 100-byte original. The path bak is only a name until a test or BackUp
// creates the file.
class BackUpTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteBytes(org, PatternBytes(100)); }
  // Has to stand before org and bak, whose initializers use it: members are initialized in the
  // order of declaration.
  TempDir dir;
  std::string org = dir / "KOUKAI2.DAT";
  std::string bak = dir / "KOUKAI2.BAK";
  TZebBackUpFile backup;
};

TEST_F(BackUpTest, CopiesToTheDerivedNameAndKeepsIt) {
  WriteBytes(bak, {1, 2});  // an older backup is replaced
  // BackUp trims the name for its own use, so the derived name has no blanks around it, but the
  // caller's field keeps them. MakeBackUpName alone would have kept the leading blank.
  backup.OrgFileName = " \t" + org + "\r\n ";
  EXPECT_TRUE(backup.BackUp()) << backup.ErrMsg;
  EXPECT_EQ(backup.BackUpFileName, bak);
  EXPECT_EQ(ReadBytes(bak), PatternBytes(100));
  EXPECT_EQ(backup.OrgFileName, " \t" + org + "\r\n ");

  // The name stays, even for another file, until the caller empties it.
  const std::string other = dir / "OTHER.DAT";
  WriteBytes(other, {5, 6, 7});
  backup.OrgFileName = other;
  EXPECT_TRUE(backup.BackUp());
  EXPECT_EQ(ReadBytes(bak), (Bytes{5, 6, 7}));
  EXPECT_FALSE(fs::exists(dir / "OTHER.BAK"));
  EXPECT_EQ(backup.ErrMsg, "");
}

TEST_F(BackUpTest, CopiesToTheCallersNameWhenSet) {
  backup.OrgFileName = org;
  backup.BackUpFileName = "  " + (dir / "mine.sav") + " ";
  EXPECT_TRUE(backup.BackUp());
  EXPECT_EQ(ReadBytes(dir / "mine.sav"), PatternBytes(100));
  EXPECT_EQ(backup.BackUpFileName, "  " + (dir / "mine.sav") + " ");
  EXPECT_FALSE(fs::exists(bak));
}

TEST_F(BackUpTest, FailuresSayWhyAndTouchNoFile) {
  WriteBytes(bak, {1, 2});
  struct Case {
    std::string org, backup_name, message;
  } cases[] = {
      {"", "", "バックアップ対象のファイル名が指定されていません。"},
      {" \t ", bak, "バックアップ対象のファイル名が指定されていません。"},
      {dir / "SAVE?.DAT", "", Wildcards},
      {dir / "MISSING.DAT", "", BackUpFailed},
      {dir / "MISSING.DAT", bak, BackUpFailed},  // the existing backup stays
      {bak, "", BackUpFailed},                   // the derived name is the file itself
      {org, org, BackUpFailed},
      {org, dir / "no/folder/x.BAK", BackUpFailed},
      {org, dir.path().string(), BackUpFailed},
  };
  // SAVE?.DAT does not exist either, yet it gives the wildcard text: the name is derived before
  // the original is looked for.
  for (const auto& c : cases) {
    TZebBackUpFile failing;
    failing.OrgFileName = c.org;
    failing.BackUpFileName = c.backup_name;
    EXPECT_FALSE(failing.BackUp()) << c.org << " -> " << c.backup_name;
    EXPECT_EQ(failing.ErrMsg, c.message) << c.org << " -> " << c.backup_name;
  }
  EXPECT_EQ(ReadBytes(bak), (Bytes{1, 2}));
  EXPECT_EQ(ReadBytes(org), PatternBytes(100));
  // Just the original and the old backup: no failed copy has left a new or partial file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);

  // A refused name is not stored. The field stays empty, so the next call derives a name again.
  TZebBackUpFile wild;
  wild.OrgFileName = dir / "SAVE?.DAT";
  EXPECT_FALSE(wild.BackUp());
  EXPECT_EQ(wild.BackUpFileName, "");
}

// Root passes the system's permission check on a 0444 file, so for root the refusal has to come
// from looking at the mode bits.
TEST_F(BackUpTest, ReadOnlyBackUpIsNotOverwrittenEvenByRoot) {
  WriteBytes(bak, {1, 2});
  chmod(bak.c_str(), 0444);
  backup.OrgFileName = org;
  EXPECT_FALSE(backup.BackUp());
  EXPECT_EQ(backup.ErrMsg, BackUpFailed);
  EXPECT_EQ(ReadBytes(bak), (Bytes{1, 2}));
}

// These names differ from org as text but lead to the same file. Opening such a target for writing
// would empty the original before it was read, so comparing names is not enough.
TEST_F(BackUpTest, SameFileThroughALinkIsRefused) {
  fs::create_hard_link(org, dir / "hard.BAK");
  std::vector<std::string> names = {dir / "hard.BAK", dir / "./KOUKAI2.DAT"};
  if (!velstora::testing::Lacks(velstora::testing::Feature::SymbolicLinks)) {
    // The link's target is relative and resolves in the link's own folder, which makes it org.
    fs::create_symlink("KOUKAI2.DAT", dir / "link.BAK");
    names.push_back(dir / "link.BAK");
  }
  for (const auto& name : names) {
    TZebBackUpFile same;
    same.OrgFileName = org;
    same.BackUpFileName = name;
    EXPECT_FALSE(same.BackUp()) << name;
    EXPECT_EQ(ReadBytes(org), PatternBytes(100)) << name;
  }
}

TEST_F(BackUpTest, RestoreCopiesTheBackUpBackAndKeepsIt) {
  backup.OrgFileName = org;
  ASSERT_TRUE(backup.BackUp());
  // Cut down to one byte, so that the 100 bytes found afterwards can only come from the backup.
  // Restore finds it through the name that BackUp stored.
  WriteBytes(org, {0});
  EXPECT_TRUE(backup.Restore()) << backup.ErrMsg;
  EXPECT_EQ(ReadBytes(org), PatternBytes(100));
  EXPECT_EQ(ReadBytes(bak), PatternBytes(100));
}

TEST_F(BackUpTest, RestoreFailures) {
  WriteBytes(bak, {3});
  struct Case {
    std::string org, backup_name, message;
  } cases[] = {
      {"  ", bak, "復元先のファイル名が指定されていません。"},
      {org, "", "復元もとのファイル名が指定されていません。"},  // never derives a name
      {org, " \n", "復元もとのファイル名が指定されていません。"},
      {org, dir / "MISSING.BAK", "復元処理でエラーが発生しました。"},
      {org, org, "復元処理でエラーが発生しました。"},
      {dir / "no/folder/x.DAT", bak, "復元処理でエラーが発生しました。"},
  };
  for (const auto& c : cases) {
    TZebBackUpFile failing;
    failing.OrgFileName = c.org;
    failing.BackUpFileName = c.backup_name;
    EXPECT_FALSE(failing.Restore()) << c.org << " <- " << c.backup_name;
    EXPECT_EQ(failing.ErrMsg, c.message) << c.org << " <- " << c.backup_name;
  }
  // The original was the target of the case with MISSING.BAK and is still whole: a target must not
  // be emptied before its source is known to open.
  EXPECT_EQ(ReadBytes(org), PatternBytes(100));
  EXPECT_EQ(ReadBytes(bak), Bytes{3});
}

TEST_F(BackUpTest, DeleteBackUpFailsOnlyWithoutAName) {
  WriteBytes(bak, {3});
  backup.BackUpFileName = " " + bak + " ";
  EXPECT_TRUE(backup.DeleteBackUp());
  EXPECT_FALSE(fs::exists(bak));
  EXPECT_TRUE(backup.DeleteBackUp());  // gone already: still true
  EXPECT_EQ(backup.ErrMsg, "");

  // A lone tab trims to nothing and counts as no name.
  backup.BackUpFileName = "\t";
  EXPECT_FALSE(backup.DeleteBackUp());
  EXPECT_EQ(backup.ErrMsg, "削除するファイル名が指定されていません。");
  // A later success leaves the failure's text.
  backup.OrgFileName = org;
  // Emptied so that BackUp derives KOUKAI2.BAK from the original again.
  backup.BackUpFileName = "";
  EXPECT_TRUE(backup.BackUp());
  EXPECT_EQ(backup.ErrMsg, "削除するファイル名が指定されていません。");
}

}  // namespace
