// Files and folders that root marked append-only or immutable, on an ext4 file system of the
// test's own: a write that cannot go through says so and leaves nothing behind, and a backup that
// cannot be made stops the write.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "core/messages.h"
#include "core/savelayout.h"
#include "tests/durability/ext4image.h"
#include "tests/durability/process.h"
#include "tests/support/tempdir.h"

namespace {

using velstora::testing::Ext4Image;
using velstora::testing::PatternBytes;
using velstora::testing::ReadBytes;
using velstora::testing::RunProgram;
using velstora::testing::TempDir;
using velstora::testing::WriteBytes;
using Bytes = std::vector<unsigned char>;
namespace fs = std::filesystem;

const auto Size = static_cast<std::size_t>(velstora::MinimumSaveSize) + 100;

// Sets or clears an inode flag (FS_APPEND_FL, FS_IMMUTABLE_FL) as chattr does.
bool SetFlag(const std::string& path, int flag, bool on) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? flags | flag : flags & ~flag;
  done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  ::close(fd);
  return done;
}

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

class Attributes : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string why = disk.Create(32 << 20);
    if (!why.empty()) GTEST_SKIP() << "no ext4 loop image: " << why;
    folder = disk / "game";
    fs::create_directory(folder);
    save = folder + "/KOUKAI2.DAT";
    backup = folder + "/KOUKAI2.BAK";
    WriteBytes(save, original);
  }
  void TearDown() override {
    // The flags would keep the image from being cleaned up.
    if (!folder.empty()) {
      SetFlag(folder, FS_APPEND_FL, false);
      if (fs::exists(backup)) SetFlag(backup, FS_IMMUTABLE_FL, false);
    }
  }
  // With data_home, the history goes there (a file: no history at all).
  velstora::testing::RunResult Set(bool no_backup, const std::string& data_home = {}) {
    std::vector<std::string> args = {VELSTORA_CLI, "set",         save, "--slot",
                                     "1",          "--character", "1",  "leadership=77"};
    if (no_backup) args.push_back("--no-backup");
    if (data_home.empty()) return RunProgram(args);
    return RunProgram(args, {"XDG_DATA_HOME=" + data_home});
  }

  TempDir dir;
  Ext4Image disk{dir};
  std::string folder, save, backup;
  const Bytes original = PatternBytes(Size, 5);
};

// In a folder where names can be added but never taken away, no temporary name is given: the
// write fails (exit 3), and the folder holds what it held, whether a backup was there or not.
TEST_F(Attributes, AFailedWriteInAnAppendOnlyFolderLeavesNothingBehind) {
  for (const bool with_backup : {false, true}) {
    for (const bool no_backup : {false, true}) {
      SCOPED_TRACE(std::to_string(with_backup) + std::to_string(no_backup));
      ASSERT_TRUE(SetFlag(folder, FS_APPEND_FL, false));
      if (with_backup) WriteBytes(backup, PatternBytes(Size, 6));
      ASSERT_TRUE(SetFlag(folder, FS_APPEND_FL, true));
      const auto before = Names(folder);
      const auto r = Set(no_backup);
      EXPECT_EQ(r.status, 3) << r.output;
      EXPECT_EQ(Names(folder), before);
      EXPECT_EQ(ReadBytes(save), original);
      if (with_backup) {
        EXPECT_EQ(ReadBytes(backup), PatternBytes(Size, 6));
      }
    }
  }
}

// An immutable backup cannot be replaced: the file as it was is then in its history alone, which
// the message says; without a history either, nothing is written unless --no-backup says so.
TEST_F(Attributes, AnImmutableBackUpLeavesTheFileToTheHistory) {
  WriteBytes(backup, PatternBytes(Size, 6));
  ASSERT_TRUE(SetFlag(backup, FS_IMMUTABLE_FL, true));
  const std::string no_history = dir / "not-a-folder";
  WriteBytes(no_history, {});
  auto r = Set(false, no_history);
  EXPECT_EQ(r.status, 3) << r.output;
  EXPECT_NE(r.output.find("--no-backup"), std::string::npos) << r.output;
  EXPECT_EQ(ReadBytes(save), original);
  EXPECT_EQ(Names(folder), (std::vector<std::string>{"KOUKAI2.BAK", "KOUKAI2.DAT"}));

  r = Set(true, no_history);
  EXPECT_EQ(r.status, 0) << r.output;
  const auto at = static_cast<std::size_t>(*velstora::RecordBase(0, 0));
  EXPECT_EQ(ReadBytes(save)[at], 77);
  EXPECT_EQ(ReadBytes(backup), PatternBytes(Size, 6));
  EXPECT_EQ(Names(folder), (std::vector<std::string>{"KOUKAI2.BAK", "KOUKAI2.DAT"}));

  WriteBytes(save, original);
  r = Set(false);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find(velstora::SubstituteArg(velstora::KeptInHistoryText, "1")),
            std::string::npos)
      << r.output;
  EXPECT_EQ(ReadBytes(save)[at], 77);
  EXPECT_EQ(ReadBytes(backup), PatternBytes(Size, 6));
}

}  // namespace
