// Runs with the ENOSPC shim preloaded (see CMakeLists.txt), and as root also on a small tmpfs.
// Every case runs with the unnamed temporary file and with the named one.
#include <dlfcn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "base/exceptions.h"
#include "components/zebbkup.h"
#include "components/zebfileio.h"
#include "platform/fileops.h"
#include "tests/support/enospcshim.h"
#include "tests/support/tempdir.h"
#include "tests/support/temporarykinds.h"
#include "tests/support/unprivileged.h"

namespace {

using velstora::testing::Armed;
using velstora::testing::AsUnprivileged;
using velstora::testing::Entries;
using velstora::testing::KindName;
using velstora::testing::PatternBytes;
using velstora::testing::ReadBytes;
using velstora::testing::Shim;
using velstora::testing::TempDir;
using velstora::testing::TemporaryKinds;
using velstora::testing::WriteBytes;
namespace fs = std::filesystem;

const std::string WriteError = "ｽﾄﾘｰﾑへの書き込みｴﾗｰ";
const std::string BackUpFailed = "バックアップ処理でエラーが発生しました。";
constexpr int32_t Size = 3 * 4096 + 100;
constexpr uid_t OtherUser = 64201;

std::string NotWrittenText(const std::string& name, const std::string& backup) {
  std::string text = velstora::SubstituteArg("ファイル %s に正しく書き込めませんでした。", name);
  if (!backup.empty())
    text += velstora::SubstituteArg("\n元のデータはバックアップ %s にあります。", backup);
  return text;
}

using LieFn = void (*)(bool);

// While alive, writes report success and put down something else.
class Lying {
 public:
  Lying() { Lie()(true); }
  ~Lying() { Lie()(false); }
  static LieFn Lie() { return reinterpret_cast<LieFn>(dlsym(RTLD_DEFAULT, "velstora_shim_lie")); }
};

class DiskFull : public TemporaryKinds {
 protected:
  void SetUp() override {
    TemporaryKinds::SetUp();
    ASSERT_NE(Shim(), nullptr) << "run with the ENOSPC shim in LD_PRELOAD";
    WriteBytes(name, PatternBytes(Size));
    dump.FileName = name;
    ASSERT_TRUE(dump.Load());
    for (int32_t i = 0; i < Size; i += 7) dump.WriteByte(0xEE, i);
  }
  void ExpectOriginalAlone() {
    EXPECT_EQ(ReadBytes(name), PatternBytes(Size));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  }
  std::vector<unsigned char> Edited() const {
    auto expected = PatternBytes(Size);
    for (int32_t i = 0; i < Size; i += 7) expected[i] = 0xEE;
    return expected;
  }
  TempDir dir;
  std::string name = dir / "KOUKAI2.DAT";
  std::string bak = dir / "KOUKAI2.BAK";
  TZebFileDump dump;
};

TEST_P(DiskFull, RunningOutOfSpaceFailsAndKeepsTheOriginal) {
  for (int64_t left : {0, 1, 4095, 4096, Size - 1}) {
    {
      Armed full(left, 0, false);
      EXPECT_FALSE(dump.Save()) << left;
    }
    EXPECT_EQ(dump.ErrMsg, WriteError) << left;
    ExpectOriginalAlone();
    dump.ErrMsg.clear();
  }
  // With room for all of it, the same image saves.
  {
    Armed room(Size, 0, false);
    EXPECT_TRUE(dump.Save());
  }
  EXPECT_EQ(fs::file_size(name), static_cast<uintmax_t>(Size));
}

TEST_P(DiskFull, ShortWritesAreContinuedNotTakenForTheEnd) {
  {
    Armed trickle(-1, 1000, false);
    EXPECT_TRUE(dump.Save()) << dump.ErrMsg;
  }
  EXPECT_EQ(ReadBytes(name), Edited());
}

TEST_P(DiskFull, AFailedSyncIsAFailedSave) {
  {
    Armed broken(-1, 0, true);
    EXPECT_FALSE(dump.Save());
  }
  EXPECT_EQ(dump.ErrMsg, WriteError);
  ExpectOriginalAlone();
}

TEST_P(DiskFull, BackUpOnAFullDiskFailsAndKeepsTheOldBackUp) {
  const auto old_backup = PatternBytes(Size + 5000, 9);
  WriteBytes(bak, old_backup);
  for (int64_t left : {0, 1, 4096, Size - 1}) {
    TZebBackUpFile backup;
    backup.OrgFileName = name;
    {
      Armed full(left, 0, false);
      EXPECT_FALSE(backup.BackUp()) << left;
    }
    EXPECT_EQ(backup.ErrMsg, BackUpFailed) << left;
    EXPECT_EQ(ReadBytes(bak), old_backup) << left;
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"KOUKAI2.BAK", "KOUKAI2.DAT"}));
  }
  TZebBackUpFile backup;
  backup.OrgFileName = name;
  {
    Armed trickle(-1, 1000, false);
    EXPECT_TRUE(backup.BackUp());
  }
  EXPECT_EQ(ReadBytes(bak), PatternBytes(Size));
}

// What a write put down is read back: a disk that takes other bytes than it was given is a failed
// write, and the message names the backup only when it holds the file as it was just before this
// write, never an older one that a failed backup left.
TEST_P(DiskFull, AWriteThatPutsDownOtherBytesIsAFailedSave) {
  ASSERT_NE(Lying::Lie(), nullptr);
  enum class Kept { None, ThisWrites, Older };
  for (const Kept kept : {Kept::None, Kept::ThisWrites, Kept::Older}) {
    SCOPED_TRACE(static_cast<int>(kept));
    WriteBytes(name, PatternBytes(Size));  // the bad bytes went in place of the file
    fs::remove(bak);
    if (kept == Kept::ThisWrites) {
      TZebBackUpFile backup;
      backup.OrgFileName = name;
      ASSERT_TRUE(backup.BackUp());
    }
    if (kept == Kept::Older) WriteBytes(bak, PatternBytes(Size, 9));
    {
      Lying lie;
      EXPECT_FALSE(dump.Save());
    }
    EXPECT_EQ(dump.ErrMsg, NotWrittenText(name, kept == Kept::ThisWrites ? bak : ""));
  }
  EXPECT_EQ(ReadBytes(bak), PatternBytes(Size, 9));
  EXPECT_TRUE(dump.Save());
  EXPECT_EQ(ReadBytes(name), Edited());
}

// Another user's file, writable through its group: a new inode could not keep its owner, so it
// is written in place, after its backup. A full disk then fails the write, says so and where the
// old content is, and the backup stays whole; the owner stays the other user.
TEST_P(DiskFull, InPlaceWriteOfAnotherUsersFileFailsAndKeepsTheBackUpWhole) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  ASSERT_EQ(chown(name.c_str(), OtherUser, 0), 0);
  ASSERT_EQ(chmod(name.c_str(), 0660), 0);
  ASSERT_EQ(chmod(dir.path().c_str(), 0770), 0);
  AsUnprivileged as_plain_user;  // a member of the file's group, root's
  ASSERT_TRUE(as_plain_user.Active());
  TZebBackUpFile backup;
  backup.OrgFileName = name;
  ASSERT_TRUE(backup.BackUp());

  for (int64_t left : {0, 4096, Size - 1}) {
    SCOPED_TRACE(left);
    WriteBytes(name, PatternBytes(Size));  // what a failed write in place left goes
    {
      Armed full(left, 0, false);
      EXPECT_FALSE(dump.Save());
    }
    EXPECT_EQ(dump.ErrMsg, NotWrittenText(name, bak));
    EXPECT_EQ(ReadBytes(bak), PatternBytes(Size));
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"KOUKAI2.BAK", "KOUKAI2.DAT"}));
  }
  // A file that no longer equals its backup is not written in place at all.
  EXPECT_FALSE(dump.Save());
  EXPECT_EQ(dump.ErrMsg, velstora::SubstituteArg("ﾌｧｲﾙ %s を作成できません", name));

  WriteBytes(name, PatternBytes(Size));
  {
    Armed trickle(-1, 1000, false);
    EXPECT_TRUE(dump.Save()) << dump.ErrMsg;
  }
  EXPECT_EQ(ReadBytes(name), Edited());
  struct stat st {};
  ASSERT_EQ(stat(name.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, OtherUser);
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"KOUKAI2.BAK", "KOUKAI2.DAT"}));
}

INSTANTIATE_TEST_SUITE_P(Temporaries, DiskFull, ::testing::Bool(), KindName);

// A tmpfs of 256 KiB, mounted for the test.
class SmallTmpfs : public TemporaryKinds {
 protected:
  void SetUp() override {
    TemporaryKinds::SetUp();
    if (geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
    fs::create_directory(mount_point);
    if (mount("tmpfs", mount_point.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k") != 0)
      GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    mounted = true;
  }
  void TearDown() override {
    if (mounted) umount2(mount_point.c_str(), MNT_DETACH);
    TemporaryKinds::TearDown();
  }
  TempDir dir;
  std::string mount_point = dir / "small";
  bool mounted = false;
};

TEST_P(SmallTmpfs, SaveLargerThanTheFileSystemFailsAndKeepsTheOriginal) {
  const std::string name = mount_point + "/KOUKAI2.DAT";
  WriteBytes(name, PatternBytes(100 * 1024));
  TZebFileDump dump;
  dump.FileName = name;
  ASSERT_TRUE(dump.Load());
  dump.WriteByte(1, 200 * 1024);  // old and new together do not fit in 256 KiB
  EXPECT_FALSE(dump.Save());
  EXPECT_EQ(dump.ErrMsg, WriteError);
  EXPECT_EQ(ReadBytes(name), PatternBytes(100 * 1024));
  EXPECT_EQ(std::distance(fs::directory_iterator(mount_point), fs::directory_iterator()), 1);
}

TEST_P(SmallTmpfs, BackUpLargerThanTheRoomLeftFailsAndKeepsTheOldBackUp) {
  const std::string name = mount_point + "/KOUKAI2.DAT";
  const std::string bak = mount_point + "/KOUKAI2.BAK";
  WriteBytes(name, PatternBytes(150 * 1024));
  WriteBytes(bak, PatternBytes(50 * 1024, 3));  // the two and a new copy do not fit
  TZebBackUpFile backup;
  backup.OrgFileName = name;
  EXPECT_FALSE(backup.BackUp());
  EXPECT_EQ(backup.ErrMsg, BackUpFailed);
  EXPECT_EQ(ReadBytes(bak), PatternBytes(50 * 1024, 3));
  EXPECT_EQ(Entries(mount_point), (std::vector<std::string>{"KOUKAI2.BAK", "KOUKAI2.DAT"}));
}

INSTANTIATE_TEST_SUITE_P(Temporaries, SmallTmpfs, ::testing::Bool(), KindName);

}  // namespace
