// The save session with the history: the file as it is goes into the history before every write
// and restore; a write needs that generation or the backup, and says which it could not make.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "core/history.h"
#include "core/messages.h"
#include "core/savesession.h"
#include "platform/fileops.h"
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

const auto SaveSize = static_cast<std::size_t>(MinimumSaveSize) + 11;

std::size_t FirstAttribute() {
  return static_cast<std::size_t>(*RecordBase(0, 0) + SheetFields[0].AttributeIndex);
}

std::string KeptAlone(const std::string& backup, const char* number) {
  return SubstituteArg(BackUpNotMadeText, backup) + SubstituteArg(KeptInHistoryText, number);
}

class SessionHistory : public ::testing::Test {
 protected:
  void SetUp() override { WriteBytes(save, original); }

  // What the history holds, newest first.
  std::vector<Bytes> Kept() const {
    std::vector<Bytes> kept;
    const ListResult list = SaveHistory(save).List();
    EXPECT_TRUE(list.Ok()) << list.Text;
    for (const auto& g : list.Generations) kept.push_back(SaveHistory(save).Read(g.Number).Bytes);
    return kept;
  }
  Bytes Edited(uint8_t value) const {
    Bytes bytes = original;
    bytes[FirstAttribute()] = value;
    return bytes;
  }
  Outcome WriteValue(uint8_t value, const WriteConsent& consent = {}) {
    image.Offset = *RecordBase(0, 0);
    image.WriteByte(value, SheetFields[0].AttributeIndex);
    return session.Write(consent);
  }
  std::string Refused(const PrivateDataHome& blocked) const {
    return SubstituteArg(FolderRefusedText, blocked.App());
  }

  PrivateDataHome home;
  TempDir dir;
  const std::string save = dir / "KOUKAI2.DAT";
  const std::string backup = dir / "KOUKAI2.BAK";
  const Bytes original = PatternBytes(SaveSize, 1);
  TZebFileDump image;
  SaveSession session{image};
};

TEST_F(SessionHistory, EveryWriteKeepsTheFileAsItWasFirst) {
  ASSERT_TRUE(session.Open(save).Ok());
  for (const uint8_t value : {10, 20, 30}) {
    const Outcome written = WriteValue(value);
    ASSERT_TRUE(written.Ok()) << written.Text;
    EXPECT_EQ(written.Text, WrittenText);
  }
  // What the file held before each write, the player's original the oldest.
  EXPECT_EQ(Kept(), (std::vector<Bytes>{Edited(20), Edited(10), original}));
  EXPECT_TRUE(SaveHistory(save).List().Generations.back().Original);
  EXPECT_EQ(ReadBytes(backup), Edited(20));

  // Without the backup the history keeps it all the same; content kept already is kept once.
  WriteConsent without;
  without.WithoutBackUp = true;
  ASSERT_TRUE(WriteValue(40, without).Ok());
  EXPECT_EQ(ReadBytes(backup), Edited(20));
  ASSERT_TRUE(session.Write().Ok());
  ASSERT_TRUE(session.Write().Ok());
  EXPECT_EQ(Kept(), (std::vector<Bytes>{Edited(40), Edited(30), Edited(20), Edited(10), original}));
}

// One durable copy of the file as it was is enough; the one that could not be made is said
// beside the success. With neither, nothing is written unless the player agrees.
TEST_F(SessionHistory, AWriteNeedsTheBackUpOrTheGeneration) {
  struct Case {
    const char* what;
    bool backup_blocked;
    bool history_blocked;
  };
  for (const Case& c : {Case{"both", false, false}, Case{"the generation alone", true, false},
                        Case{"the backup alone", false, true}, Case{"neither", true, true}}) {
    SCOPED_TRACE(c.what);
    PrivateDataHome local;
    if (c.history_blocked) local.Block();
    WriteBytes(save, original);
    fs::remove_all(backup);
    if (c.backup_blocked) fs::create_directory(backup);
    ASSERT_TRUE(session.Open(save).Ok());

    Outcome written = WriteValue(9);
    if (c.backup_blocked && c.history_blocked) {
      EXPECT_EQ(written.Why, Cause::NoBackUp);
      EXPECT_EQ(written.Lifts, Consent::WithoutBackUp);
      EXPECT_EQ(written.Question, Refused(local) + "\n" + SubstituteArg(NoBackUpQuestion, backup));
      EXPECT_EQ(written.Text, std::string("バックアップ処理でエラーが発生しました。\n") +
                                  Refused(local) + "\n" + SubstituteArg(NoBackUpText, backup));
      EXPECT_EQ(ReadBytes(save), original);
      WriteConsent consent;
      consent.WithoutBackUp = true;
      written = session.Write(consent);
      EXPECT_EQ(written.Text, std::string(WrittenText) + "\n" + Refused(local));
    } else if (c.backup_blocked) {
      EXPECT_EQ(written.Text, std::string(WrittenText) + "\n" + KeptAlone(backup, "1"));
      EXPECT_EQ(SaveHistory(save).Read(1).Bytes, original);
    } else if (c.history_blocked) {
      EXPECT_EQ(written.Text, std::string(WrittenText) + "\n" + Refused(local));
      EXPECT_EQ(ReadBytes(backup), original);
    } else {
      EXPECT_EQ(written.Text, WrittenText);
      EXPECT_EQ(ReadBytes(backup), original);
      EXPECT_EQ(SaveHistory(save).Read(1).Bytes, original);
    }
    EXPECT_TRUE(written.Ok());
    EXPECT_EQ(ReadBytes(save), Edited(9));
    EXPECT_EQ(fs::is_directory(backup), c.backup_blocked);
  }
}

// No backup can be made in a folder the player may not write, and no new file can take the
// save's place there: once its generation is on disk, the save itself is written.
TEST_F(SessionHistory, AWritableSaveInAFolderThePlayerMayNotWriteIsWrittenInPlace) {
  VELSTORA_SKIP_WITHOUT(testing::Feature::UnwritableFolders);
  const auto before = LookAtName(save);
  ASSERT_TRUE(before.has_value());
  using fs::perms;
  fs::permissions(dir.path(), perms::owner_read | perms::owner_exec | perms::group_read |
                                  perms::group_exec | perms::others_read | perms::others_exec);
  ASSERT_TRUE(session.Open(save).Ok());
  const Outcome written = WriteValue(9);
  EXPECT_TRUE(written.Ok()) << written.Text;
  EXPECT_EQ(written.Text, std::string(WrittenText) + "\n" + KeptAlone(backup, "1"));
  EXPECT_EQ(ReadBytes(save), Edited(9));
  EXPECT_TRUE(LookAtName(save)->SameNode(*before)) << "written in place";
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"KOUKAI2.DAT"});
  EXPECT_EQ(Kept(), std::vector<Bytes>{original});

  // Without the history there is no copy to write in place with, even when agreed to.
  PrivateDataHome blocked;
  blocked.Block();
  EXPECT_EQ(WriteValue(10).Why, Cause::NoBackUp);
  WriteConsent consent;
  consent.WithoutBackUp = true;
  EXPECT_EQ(session.Write(consent).Why, Cause::WriteFailed);
  EXPECT_EQ(ReadBytes(save), Edited(9));
  fs::permissions(dir.path(), perms::owner_all);
}

TEST_F(SessionHistory, RestoreFromTheHistoryKeepsTheFileFirstAndCanBeUndone) {
  ASSERT_TRUE(session.Open(save).Ok());
  ASSERT_TRUE(WriteValue(10).Ok());
  ASSERT_TRUE(WriteValue(20).Ok());  // the history: 2 = the first write, 1 = the original

  Outcome restored = session.RestoreGeneration({true, 0});
  ASSERT_TRUE(restored.Ok()) << restored.Text;
  EXPECT_EQ(restored.Text, "履歴の番号 1 の内容に、ファイル " + save + " を戻しました。\n" +
                               SubstituteArg(UndoRestoreText, "3"));
  EXPECT_EQ(ReadBytes(save), original);
  EXPECT_EQ(ReadBytes(backup), Edited(20));
  EXPECT_EQ(image.Bytes(), original);
  EXPECT_FALSE(session.HasUnwrittenEdits());
  // The number it gave undoes it.
  restored = session.RestoreGeneration({false, 3});
  ASSERT_TRUE(restored.Ok()) << restored.Text;
  EXPECT_EQ(ReadBytes(save), Edited(20));
  EXPECT_EQ(Kept().size(), 3u) << "the original was in the history already";

  // Nothing to go back to, or a file another program changed since it was read: nothing is
  // written, and the image is the file's again.
  EXPECT_EQ(session.RestoreGeneration({false, 9}).Text, SubstituteArg(NoSuchGenerationText, "9"));
  const Bytes theirs = PatternBytes(SaveSize, 7);
  WriteBytes(save, theirs);
  EXPECT_EQ(session.RestoreGeneration({true, 0}).Why, Cause::ChangedSinceRead);
  EXPECT_EQ(ReadBytes(save), theirs);
  EXPECT_EQ(image.Bytes(), Edited(20));

  // A save that is gone comes back; one that came meanwhile is not written over.
  fs::remove(save);
  ASSERT_TRUE(session.Open(save, SizeRule::AnyOrNone).Ok());
  WriteBytes(save, theirs);
  EXPECT_EQ(session.RestoreGeneration({true, 0}).Why, Cause::ChangedSinceRead);
  EXPECT_EQ(ReadBytes(save), theirs);
  fs::remove(save);
  ASSERT_TRUE(session.Open(save, SizeRule::AnyOrNone).Ok());
  restored = session.RestoreGeneration({true, 0});
  EXPECT_EQ(restored.Text, "履歴の番号 1 の内容に、ファイル " + save + " を戻しました。");
  EXPECT_EQ(ReadBytes(save), original);
}

// A name that holds "%s" itself is said as it is, beside the number.
TEST_F(SessionHistory, ARestoreSaysTheNameAsItIs) {
  const std::string odd = dir / "%s.DAT";
  WriteBytes(odd, original);
  SaveSession other{image};
  ASSERT_TRUE(other.Open(odd).Ok());
  image.Offset = *RecordBase(0, 0);
  image.WriteByte(10, SheetFields[0].AttributeIndex);
  ASSERT_TRUE(other.Write({}).Ok());

  const Outcome restored = other.RestoreGeneration({true, 0});
  ASSERT_TRUE(restored.Ok()) << restored.Text;
  EXPECT_TRUE(
      restored.Text.starts_with("履歴の番号 1 の内容に、ファイル " + odd + " を戻しました。\n"))
      << restored.Text;
  EXPECT_EQ(ReadBytes(odd), original);
}

// The swap with the backup loses nothing by itself; the file as it was goes into the history all
// the same, and a history that cannot keep it is said.
TEST_F(SessionHistory, TheSwapWithTheBackUpKeepsTheFileToo) {
  const Bytes old = PatternBytes(SaveSize, 4);
  WriteBytes(backup, old);
  ASSERT_TRUE(session.Open(save).Ok());
  Outcome swapped = session.Restore();
  EXPECT_EQ(swapped.Text, SubstituteArg(RestoredText, save));
  EXPECT_EQ(Kept(), std::vector<Bytes>{original});

  PrivateDataHome blocked;
  blocked.Block();
  ASSERT_TRUE(session.Open(save).Ok());
  swapped = session.Restore();
  EXPECT_TRUE(swapped.Ok());
  EXPECT_EQ(swapped.Text, SubstituteArg(RestoredText, save) + "\n" + Refused(blocked));
  EXPECT_EQ(ReadBytes(save), original);
  EXPECT_EQ(ReadBytes(backup), old);
}

}  // namespace
}  // namespace velstora
