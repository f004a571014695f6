// Power cuts on a real ext4 file system: a loop-mounted image is shut down at once with the
// journal's unflushed part thrown away, as a power cut would lose it, and mounted again. What a
// save reported as done must be there; a save cut short must leave the old file or the new one.
#include <fcntl.h>
#include <linux/loop.h>
#include <linux/types.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "components/zebfileio.h"
#include "platform/fileops_testhelper.h"
#include "tests/durability/ext4image.h"
#include "tests/durability/process.h"
#include "tests/support/tempdir.h"
#include "tests/support/unprivileged.h"

namespace {

using velstora::testing::AsUnprivileged;
using velstora::testing::ContentsOrNone;
using velstora::testing::Ext4Image;
using velstora::testing::HaveProgram;
using velstora::testing::PatternBytes;
using velstora::testing::RunProgram;
using velstora::testing::TempDir;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// With the unnamed temporary file and with the named one.
class PowerCut : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    velstora::ForceNamedTemporaryFiles(GetParam());
    const std::string why = disk_.Create(64 << 20);
    if (!why.empty()) GTEST_SKIP() << "no ext4 loop image: " << why;
    name_ = disk_ / "KOUKAI2.DAT";
  }
  void TearDown() override { velstora::ForceNamedTemporaryFiles(false); }

  // What is in the folder besides the save file and lost+found.
  std::vector<std::string> Others() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(disk_.mount_point())) {
      const std::string entry = e.path().filename();
      if (entry != "KOUKAI2.DAT" && entry != "lost+found") names.push_back(entry);
    }
    return names;
  }

  // Writes a control file without syncing it, cuts the power and mounts the disk again; true
  // when the control was lost, which shows that the cut cut something.
  bool CutWithAnUnsyncedControl(const std::vector<unsigned char>& bytes) {
    const std::string control = disk_ / "control";
    std::FILE* file = std::fopen(control.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    if (file == nullptr) return false;
    std::fwrite(bytes.data(), 1, 4096, file);
    std::fclose(file);
    EXPECT_TRUE(disk_.Shutdown());
    EXPECT_TRUE(disk_.Restart());
    const bool lost = !fs::exists(control);
    fs::remove(control);
    return lost;
  }

  TempDir dir_;
  Ext4Image disk_{dir_};
  std::string name_;
};

TEST_P(PowerCut, SaveThatReturnedTrueIsThereAfterTheCut) {
  constexpr std::size_t Size = 1 << 20;
  constexpr int Trials = 20;
  ASSERT_TRUE(disk_.WriteDurably(name_, PatternBytes(Size, 0)));

  int lost_controls = 0;
  for (int trial = 1; trial <= Trials; ++trial) {
    SCOPED_TRACE(trial);
    const auto new_bytes = PatternBytes(Size, static_cast<unsigned>(trial) * 8);
    TZebFileDump dump;
    dump.FileName = name_;
    ASSERT_TRUE(dump.Load()) << dump.ErrMsg;
    for (std::size_t i = 0; i < Size; ++i) dump.WriteByte(new_bytes[i], static_cast<int32_t>(i));
    ASSERT_TRUE(dump.Save()) << dump.ErrMsg;
    if (CutWithAnUnsyncedControl(new_bytes)) ++lost_controls;
    ASSERT_FALSE(HasFailure());

    ASSERT_TRUE(ContentsOrNone(name_) == new_bytes) << "a completed save was lost";
    EXPECT_EQ(Others(), std::vector<std::string>{});
  }
  EXPECT_GT(lost_controls, 0) << "nothing unsynced was ever lost: the shutdown cut nothing";
}

TEST_P(PowerCut, CutDuringASaveLeavesTheOldOrTheNewFile) {
  constexpr std::size_t Size = 4 << 20;
  constexpr int Trials = 30;
  constexpr auto TimeBudget = std::chrono::seconds(20);
  const auto old_bytes = PatternBytes(Size, 1);
  const auto new_bytes = PatternBytes(Size, 2);
  ASSERT_TRUE(disk_.WriteDurably(name_, old_bytes));

  TZebFileDump dump;
  dump.FileName = name_;
  ASSERT_TRUE(dump.Load()) << dump.ErrMsg;
  for (std::size_t i = 0; i < Size; ++i) dump.WriteByte(new_bytes[i], static_cast<int32_t>(i));

  // How long a save takes here, so that the cuts spread over the whole of it and a bit beyond.
  const auto start = Clock::now();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(dump.Save()) << dump.ErrMsg;
  const auto save_us =
      std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count() / 3;
  std::mt19937 random(4242);
  std::uniform_int_distribution<long> delay_us(0, save_us * 3 / 2 + 200);

  int kept_old = 0, got_new = 0, trials = 0;
  const auto deadline = Clock::now() + TimeBudget;
  for (; trials < Trials && Clock::now() < deadline; ++trials) {
    SCOPED_TRACE(trials);
    ASSERT_TRUE(disk_.WriteDurably(name_, old_bytes));
    int ready[2];
    ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      const char go = 1;
      if (::write(ready[1], &go, 1) != 1) ::_exit(3);
      ::_exit(dump.Save() ? 0 : 1);
    }
    ::close(ready[1]);
    char go = 0;
    const bool started = ::read(ready[0], &go, 1) == 1;
    ::close(ready[0]);
    if (started) std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
    const bool cut = disk_.Shutdown();
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(started && cut);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) <= 1) << status;
    ASSERT_TRUE(disk_.Restart());

    const auto on_disk = ContentsOrNone(name_);
    if (WEXITSTATUS(status) == 0) {
      ASSERT_TRUE(on_disk == new_bytes) << "the save returned true, the new file is lost";
    }
    if (on_disk == old_bytes) {
      ++kept_old;
    } else {
      ASSERT_TRUE(on_disk == new_bytes) << "neither the old file nor the new one";
      ++got_new;
    }
    // Only a cut between naming the finished temporary file and the rename can leave one.
    for (const auto& entry : Others()) EXPECT_TRUE(entry.starts_with(".KOUKAI2.DAT.velstora-"));
  }
  EXPECT_GT(kept_old, 0);
  EXPECT_GT(got_new, 0);
  std::printf("%d cuts, save %ld us: %d kept the old file, %d got the new one\n", trials,
              static_cast<long>(save_us), kept_old, got_new);
}

// A folder its owner may write but not read (mode 0300) cannot be opened to be synced; the file
// system is synced instead, so a save reported as done survives the cut there too.
TEST_P(PowerCut, SaveInAWriteOnlyFolderThatReturnedTrueIsThereAfterTheCut) {
  constexpr std::size_t Size = 256 << 10;
  constexpr int Trials = 10;
  constexpr uid_t Nobody = 65534;
  const std::string folder = disk_ / "locked";
  const std::string name = folder + "/KOUKAI2.DAT";
  fs::create_directory(folder);
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0711), 0);  // the way there is open to the owner
  {
    std::FILE* file = std::fopen(name.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
  }
  // Its group is ours (root's), which the plain user that we become for the save keeps.
  ASSERT_EQ(::chown(name.c_str(), Nobody, 0), 0);
  ASSERT_EQ(::chown(folder.c_str(), Nobody, 0), 0);
  ASSERT_EQ(::chmod(folder.c_str(), 0300), 0);
  ASSERT_TRUE(disk_.WriteDurably(name, PatternBytes(Size, 0)));

  int lost_controls = 0;
  for (int trial = 1; trial <= Trials; ++trial) {
    SCOPED_TRACE(trial);
    const auto new_bytes = PatternBytes(Size, static_cast<unsigned>(trial) * 8);
    TZebFileDump dump;
    dump.FileName = name;
    ASSERT_TRUE(dump.Load()) << dump.ErrMsg;
    for (std::size_t i = 0; i < Size; ++i) dump.WriteByte(new_bytes[i], static_cast<int32_t>(i));
    {
      AsUnprivileged as_owner;  // root could open the folder
      ASSERT_TRUE(as_owner.Active());
      ASSERT_TRUE(dump.Save()) << dump.ErrMsg;
    }
    if (CutWithAnUnsyncedControl(new_bytes)) ++lost_controls;
    ASSERT_FALSE(HasFailure());

    ASSERT_TRUE(ContentsOrNone(name) == new_bytes) << "a completed save was lost";
    std::vector<std::string> entries;
    for (const auto& e : fs::directory_iterator(folder)) entries.push_back(e.path().filename());
    EXPECT_EQ(entries, std::vector<std::string>{"KOUKAI2.DAT"});
  }
  EXPECT_GT(lost_controls, 0) << "nothing unsynced was ever lost: the shutdown cut nothing";
}

INSTANTIATE_TEST_SUITE_P(Temporaries, PowerCut, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Named" : "Unnamed"; });

}  // namespace
