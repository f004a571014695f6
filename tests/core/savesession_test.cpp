#include "core/savesession.h"

#include <sys/stat.h>
#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/exceptions.h"
#include "core/messages.h"
#include "platform/fileidentity.h"
#include "platform/fileops.h"
#include "platform/fileops_testhelper.h"
#include "platform/savelock.h"
#include "tests/support/datahome.h"
#include "tests/support/system.h"
#include "tests/support/tempdir.h"

namespace velstora {
namespace {

using velstora::testing::Entries;
using velstora::testing::PatternBytes;
using velstora::testing::PrivateDataHome;
using velstora::testing::ReadBytes;
using velstora::testing::TempDir;
using velstora::testing::WriteBytes;
using Bytes = std::vector<unsigned char>;
namespace fs = std::filesystem;

const auto SaveSize = static_cast<std::size_t>(MinimumSaveSize) + 11;

std::size_t FirstAttribute() {
  return static_cast<std::size_t>(*RecordBase(0, 0) + SheetFields[0].AttributeIndex);
}

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteBytes(save, original); }

  TempDir dir;
  const std::string save = dir / "KOUKAI2.DAT";
  const std::string backup = dir / "KOUKAI2.BAK";
  const Bytes original = PatternBytes(SaveSize, 1);
  TZebFileDump image;
  SaveSession session{image};
};

// Whatever is wrong with the file chosen next, the save open before stays open: its image, its
// name, its edits, and a write of it goes to its own file.
TEST_F(SessionTest, AFailedOpenLeavesTheOpenSaveOpen) {
  ASSERT_TRUE(session.Open(save).Ok());
  image.Offset = *RecordBase(0, 0);
  image.WriteByte(99, SheetFields[0].AttributeIndex);
  const std::string short_file = dir / "SHORT.DAT";
  WriteBytes(short_file, PatternBytes(SaveSize - 100, 3));
  // Larger than any save: refused before it is read (sparse, so it costs no disk).
  const std::string huge_file = dir / "HUGE.DAT";
  WriteBytes(huge_file, {});
  fs::resize_file(testing::Path(huge_file), SaveSession::MaxSaveFileSize + 1);
  struct Case {
    std::string name;
    Cause why;
  };
  const Case cases[] = {
      {dir / "MISSING.DAT", Cause::CannotRead},
      {short_file, Cause::TooShort},
      {huge_file, Cause::TooLarge},
      {dir.path().string(), Cause::CannotRead},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome opened = session.Open(c.name);
    EXPECT_EQ(opened.Why, c.why);
    EXPECT_NE(opened.Text.find(c.name), std::string::npos) << opened.Text;
    EXPECT_TRUE(session.IsOpen());
    EXPECT_EQ(session.Name(), save);
    EXPECT_EQ(image.FileName, save);
    EXPECT_EQ(image.GetSize(), static_cast<int32_t>(SaveSize));
    EXPECT_EQ(image.ReadByte(SheetFields[0].AttributeIndex), 99);
    EXPECT_TRUE(session.HasUnwrittenEdits());
  }
  ASSERT_TRUE(session.Write().Ok());
  Bytes expected = original;
  expected[FirstAttribute()] = 99;
  EXPECT_EQ(ReadBytes(save), expected);
  EXPECT_FALSE(session.HasUnwrittenEdits());
  // The short file was refused before it could replace the image; a good one then opens.
  ASSERT_TRUE(session.Open(short_file, SizeRule::Any).Ok());
  EXPECT_EQ(image.GetSize(), static_cast<int32_t>(SaveSize - 100));
}

// A file gone since it was read has nothing left to lose: once its loss is agreed, no backup is
// asked for, and the write fails or succeeds on its own.
TEST_F(SessionTest, AFileGoneSinceTheReadNeedsNoBackUp) {
  ASSERT_TRUE(session.Open(save).Ok());
  fs::remove(save);
  const Outcome changed = session.Write();
  EXPECT_EQ(changed.Why, Cause::ChangedSinceRead);
  EXPECT_EQ(changed.Lifts, Consent::OverwriteChange);
  WriteConsent consent;
  consent.OverwriteChange = true;
  EXPECT_TRUE(session.Write(consent).Ok());
  EXPECT_EQ(ReadBytes(save), original);
  EXPECT_FALSE(fs::exists(backup));
}

// A consent covers the change it was asked about, not a later one.
TEST_F(SessionTest, AgreeingToOneChangeDoesNotCoverTheNext) {
  ASSERT_TRUE(session.Open(save).Ok());
  WriteBytes(save, PatternBytes(SaveSize, 2));
  EXPECT_EQ(session.Write().Why, Cause::ChangedSinceRead);
  WriteBytes(save, PatternBytes(SaveSize, 3));
  WriteConsent consent;
  consent.OverwriteChange = true;
  EXPECT_EQ(session.Write(consent).Why, Cause::ChangedSinceRead);
  EXPECT_EQ(ReadBytes(save), PatternBytes(SaveSize, 3));
  EXPECT_TRUE(session.Write(consent).Ok());
  EXPECT_EQ(ReadBytes(backup), PatternBytes(SaveSize, 3));
}

// The file read stays open until the write; another file given the save's name meanwhile (by a
// rename, as a program that writes atomically does) is a change, even with the very bytes read,
// and once agreed to the new file is the one backed up and replaced.
TEST_F(SessionTest, AFileRenamedOverTheSaveSinceTheReadIsAChange) {
  for (const int pattern : {1, 2}) {
    SCOPED_TRACE(pattern);
    WriteBytes(save, original);
    ASSERT_TRUE(session.Open(save).Ok());
    const std::string theirs = dir / "THEIRS.DAT";
    WriteBytes(theirs, PatternBytes(SaveSize, pattern));
    fs::rename(testing::Path(theirs), testing::Path(save));
    image.WriteByte(7, static_cast<int32_t>(FirstAttribute()));
    EXPECT_EQ(session.Write().Why, Cause::ChangedSinceRead);
    EXPECT_EQ(ReadBytes(save), PatternBytes(SaveSize, pattern));
    WriteConsent consent;
    consent.OverwriteChange = true;
    ASSERT_TRUE(session.Write(consent).Ok());
    EXPECT_EQ(ReadBytes(backup), PatternBytes(SaveSize, pattern));
    // The next write starts from the file just written, not from the one read.
    image.WriteByte(8, static_cast<int32_t>(FirstAttribute()));
    const Outcome next = session.Write();
    EXPECT_TRUE(next.Ok()) << next.Text;
    EXPECT_EQ(ReadBytes(save)[FirstAttribute()], 8);
  }
}

#if !defined(_WIN32)
// A save reached through a link: each write replaces the link's file, the link stays, and a
// link pointed elsewhere since the read is a change.
TEST_F(SessionTest, ASaveThroughALinkIsWrittenWhereTheLinkLeads) {
  const std::string link = dir / "LINKED.DAT";
  fs::create_symlink(testing::Path(save), testing::Path(link));
  ASSERT_TRUE(session.Open(link).Ok());
  for (const uint8_t value : {7, 8}) {
    image.WriteByte(value, static_cast<int32_t>(FirstAttribute()));
    const Outcome written = session.Write();
    ASSERT_TRUE(written.Ok()) << written.Text;
    EXPECT_TRUE(fs::is_symlink(testing::Path(link)));
    EXPECT_EQ(ReadBytes(save)[FirstAttribute()], value);
  }
  const std::string other = dir / "OTHER.DAT";
  WriteBytes(other, ReadBytes(save));
  fs::remove(testing::Path(link));
  fs::create_symlink(testing::Path(other), testing::Path(link));
  image.WriteByte(9, static_cast<int32_t>(FirstAttribute()));
  EXPECT_EQ(session.Write().Why, Cause::ChangedSinceRead);
  EXPECT_EQ(ReadBytes(save)[FirstAttribute()], 8);
}

// A program that writes through a shared mapping changes the bytes and, once its page is dirty,
// no time stamp: the bytes read for the history tell the change, and it is asked about.
TEST_F(SessionTest, AChangeThatKeepsTheStatusIsToldByTheBytes) {
  VELSTORA_SKIP_WITHOUT(testing::Feature::FixedChangeTimes);
  const int fd = ::open(save.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  void* map = ::mmap(nullptr, SaveSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  ASSERT_NE(map, MAP_FAILED);
  auto* mapped = static_cast<unsigned char*>(map);
  mapped[0] ^= 1;  // the page is dirty from here on
  // A status that settled: from then on it alone would vouch for the file.
  std::optional<FileIdentity> status;
  for (int i = 0; i < 3000 && !(status && status->Settled); ++i) {
    status = StatFile(save);
    if (!status->Settled) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(status && status->Settled);
  ASSERT_TRUE(session.Open(save).Ok());
  mapped[1] ^= 1;
  ASSERT_TRUE(StatFile(save)->SameStatus(*status)) << "this kernel stamped the second write";

  image.WriteByte(7, static_cast<int32_t>(FirstAttribute()));
  const Outcome changed = session.Write();
  EXPECT_EQ(changed.Why, Cause::ChangedSinceRead);
  EXPECT_EQ(changed.Lifts, Consent::OverwriteChange);
  EXPECT_EQ(changed.Question, SubstituteArg(ChangedSinceReadQuestion, save));
  EXPECT_FALSE(fs::exists(backup));
  Bytes theirs = original;
  theirs[0] ^= 1;
  theirs[1] ^= 1;
  EXPECT_EQ(ReadBytes(save), theirs);

  // Agreed to: written over, their change kept in the backup.
  WriteConsent consent;
  consent.OverwriteChange = true;
  EXPECT_TRUE(session.Write(consent).Ok());
  EXPECT_EQ(ReadBytes(backup), theirs);
  ::munmap(map, SaveSize);
  ::close(fd);
}
#endif

// Writing the bytes the file already holds (a repeated write, or one repeated after a crash)
// replaces no backup: it may hold the only copy of the file before the first of them.
TEST_F(SessionTest, AWriteOfTheBytesOnDiskRotatesNoBackUp) {
  ASSERT_TRUE(session.Open(save).Ok());
  image.WriteByte(7, static_cast<int32_t>(FirstAttribute()));
  ASSERT_TRUE(session.Write().Ok());
  const Bytes edited = ReadBytes(save);
  ASSERT_EQ(ReadBytes(backup), original);

  // The same session again, and a new one that makes the same edit.
  const Outcome again = session.Write();
  EXPECT_TRUE(again.Ok()) << again.Text;
  EXPECT_EQ(again.Text, WrittenText);
  TZebFileDump other_image;
  SaveSession repeated{other_image};
  ASSERT_TRUE(repeated.Open(save).Ok());
  other_image.WriteByte(7, static_cast<int32_t>(FirstAttribute()));
  EXPECT_TRUE(repeated.Write().Ok());
  EXPECT_EQ(ReadBytes(save), edited);
  EXPECT_EQ(ReadBytes(backup), original);

  // A write that changes a byte rotates it as ever.
  other_image.WriteByte(8, static_cast<int32_t>(FirstAttribute()));
  EXPECT_TRUE(repeated.Write().Ok());
  EXPECT_EQ(ReadBytes(backup), edited);
}

// A step below that failed comes up with its cause and error, not as a text alone: the save that
// cannot be replaced, and the history that cannot keep the file when no backup can either.
TEST_F(SessionTest, AFailureBelowKeepsItsCause) {
  PrivateDataHome blocked;
  blocked.Block();
  const auto read_only = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  fs::permissions(testing::Path(save), read_only);
  ASSERT_TRUE(session.Open(save).Ok());
  image.WriteByte(7, static_cast<int32_t>(FirstAttribute()));
  const Outcome refused = session.Write();
  EXPECT_EQ(refused.Why, Cause::WriteFailed);
  EXPECT_EQ(refused.System, SystemCause::ReadOnlyFile);
  EXPECT_NE(refused.Text.find(CauseWords(SystemCause::ReadOnlyFile)), std::string::npos)
      << refused.Text;
  EXPECT_FALSE(fs::exists(testing::Path(backup)));

  // A folder where the backup goes, and the data folder is a file.
  fs::permissions(testing::Path(save), read_only | fs::perms::owner_write);
  fs::create_directory(testing::Path(backup));
  ASSERT_TRUE(session.Open(save).Ok());
  image.WriteByte(7, static_cast<int32_t>(FirstAttribute()));
  const Outcome none = session.Write();
  EXPECT_EQ(none.Why, Cause::NoBackUp);
  EXPECT_EQ(none.System, SystemCause::Refused) << none.Text;
  EXPECT_EQ(ReadBytes(save), original);
}

// Another velstora writer holds the save's lock: this one waits, then gives up, writing nothing.
TEST_F(SessionTest, AWriterThatCannotGetTheLockGivesUp) {
  ASSERT_TRUE(session.Open(save).Ok());
  image.WriteByte(5, 0);
  session.LockTimeout = std::chrono::milliseconds(50);
  {
    const auto other = SaveLock::Take(save, std::chrono::milliseconds(0));
    ASSERT_TRUE(other.has_value());
    const Outcome busy = session.Write();
    EXPECT_EQ(busy.Why, Cause::Busy);
    EXPECT_EQ(busy.Text, SubstituteArg(BusyText, save));
    EXPECT_EQ(session.Restore().Why, Cause::Busy);
    EXPECT_EQ(session.RestoreGeneration({true, 0}).Why, Cause::Busy);
    EXPECT_EQ(ReadBytes(save), original);
    EXPECT_FALSE(fs::exists(backup));
  }
  EXPECT_TRUE(session.Write().Ok());
  // The lock is taken on the save itself: no file of its own is left for the game to find.
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"KOUKAI2.BAK", "KOUKAI2.DAT"}));
}

// Names up to the system's limits are written and backed up; one whose backup name would not fit
// has no backup (and is not written without agreement), never a cut one shared with another file.
TEST_F(SessionTest, LongNamesGetTheirOwnBackUpOrNone) {
  // The backup alone: no history to fall back on.
  PrivateDataHome blocked;
  blocked.Block();
  // Two deep saves whose first 260 bytes agree.
  const std::string deep = dir / (std::string(200, 'd') + "/" + std::string(100, 'e'));
  fs::create_directories(deep + "1");
  fs::create_directories(deep + "2");
  for (const char* which : {"1", "2"}) {
    const std::string name = deep + which + "/KOUKAI2.DAT";
    WriteBytes(name, PatternBytes(SaveSize, static_cast<unsigned>(*which)));
    TZebFileDump deep_image;
    SaveSession deep_session(deep_image);
    ASSERT_TRUE(deep_session.Open(name).Ok());
    deep_image.WriteByte(1, 0);
    ASSERT_TRUE(deep_session.Write().Ok());
    EXPECT_EQ(ReadBytes(deep + which + "/KOUKAI2.BAK"),
              PatternBytes(SaveSize, static_cast<unsigned>(*which)));
  }

  struct Case {
    std::string name;
    bool backed_up;
  };
  // A path as long as the system takes: folders of 250 bytes down to its limit.
  const std::size_t path_max = testing::PathMax(), name_max = testing::NameMax();
  std::string longest = dir.path().string();
  while (longest.size() + 252 + 16 < path_max) longest += "/" + std::string(250, 'p');
  fs::create_directories(longest);
  const Case cases[] = {
      {dir / (std::string(name_max - 4, 'n') + ".DAT"), true},
      {longest + "/" + std::string(path_max - longest.size() - 6, 'q') + ".DAT", true},
      // Without an extension, ".BAK" makes the name 4 bytes longer than a name may be.
      {dir / std::string(name_max - 2, 'x'), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.size());
    // Where the system's longest path leaves no room for its longest name under the temporary
    // folder (Windows: MAX_PATH), such a name cannot be made there.
    if (c.name.size() >= path_max) {
      std::cout << "[ SKIPPED ROW ] a name of " << c.name.size() << " in a path of at most "
                << path_max << "\n";
      continue;
    }
    WriteBytes(c.name, original);
    ASSERT_TRUE(session.Open(c.name).Ok());
    image.WriteByte(7, 0);
    const Outcome written = session.Write();
    if (c.backed_up) {
      EXPECT_TRUE(written.Ok()) << written.Text;
      EXPECT_EQ(ReadBytes(session.BackUpName()), original);
      EXPECT_EQ(ReadBytes(c.name)[0], 7);
    } else {
      EXPECT_EQ(written.Why, Cause::NoBackUp);
      EXPECT_EQ(ReadBytes(c.name), original);
    }
  }
}

// Where the file system cannot exchange two names, a third name created afresh carries the file
// while they change places; nothing of it stays, and a second restore swaps back.
TEST_F(SessionTest, RestoreWithoutTheKernelsExchange) {
  // For the whole test, whichever way it ends.
  struct NoExchange {
    NoExchange() { ForceNoExchange(true); }
    ~NoExchange() { ForceNoExchange(false); }
  } no_exchange;
  const Bytes old = PatternBytes(SaveSize, 4);
  WriteBytes(backup, old);
  const bool modes = !testing::Lacks(testing::Feature::ModeBits);
  if (modes) {
    ASSERT_EQ(::chmod(backup.c_str(), 0640), 0);
  }
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(session.Open(save).Ok());
    const Outcome restored = session.Restore();
    EXPECT_TRUE(restored.Ok()) << restored.Text;
    EXPECT_EQ(ReadBytes(save), round == 0 ? old : original);
    EXPECT_EQ(ReadBytes(backup), round == 0 ? original : old);
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"KOUKAI2.BAK", "KOUKAI2.DAT"}));
  }
  // The modes travel with the contents, as the kernel's exchange moves them.
  if (modes) {
    struct stat st {};
    ASSERT_EQ(::stat(backup.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
  }
  // A link planted at the third name is never followed: the restore fails, the files stay.
  if (testing::Lacks(testing::Feature::SymbolicLinks)) return;
  const std::string secret = dir / "secret";
  WriteBytes(secret, {1, 2, 3});
  ASSERT_TRUE(session.Open(save).Ok());
  EXPECT_EQ(session.Restore().Why, Cause::Done);  // the link is in no one's way yet
  fs::create_symlink(secret, save + ".swap");
  ASSERT_TRUE(session.Open(save).Ok());
  EXPECT_EQ(session.Restore().Why, Cause::Refused);
  EXPECT_EQ(ReadBytes(secret), Bytes({1, 2, 3}));
}

}  // namespace
}  // namespace velstora
