// A backup killed at any moment leaves the previous backup or the new one, whole; and when the
// write that follows has to go into the file itself (another user's file), a kill during it leaves
// a file that is the old or the new one, or else a whole copy of the old one in the backup. What a
// killed copy left behind is gone after the next write.
#include <fcntl.h>
#include <signal.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <tuple>

#include "components/zebbkup.h"
#include "components/zebfileio.h"
#include "platform/fileops.h"
#include "platform/fileops_testhelper.h"
#include "tests/support/tempdir.h"

namespace {

using velstora::testing::ContentsOrNone;
using velstora::testing::Entries;
using velstora::testing::PatternBytes;
using velstora::testing::TempDir;
using velstora::testing::WriteBytes;
using Bytes = std::vector<unsigned char>;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr std::size_t Size = 4 << 20;
constexpr int Trials = 300;
constexpr auto TimeBudget = std::chrono::seconds(150);
constexpr uid_t OtherUser = 64201;

struct Case {
  const char* what;
  bool in_place;  // another user's file, saved after the backup as the editor does
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.what;
}

class BackUpKilled : public ::testing::TestWithParam<std::tuple<Case, bool>> {
 protected:
  void SetUp() override { velstora::ForceNamedTemporaryFiles(std::get<1>(GetParam())); }
  void TearDown() override { velstora::ForceNamedTemporaryFiles(false); }
};

TEST_P(BackUpKilled, LeavesAWholeBackUpAndNoTemporaryFile) {
  const Case& c = std::get<0>(GetParam());
  if (c.in_place && ::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  TempDir dir;
  const std::string name = dir / "KOUKAI2.DAT", bak = dir / "KOUKAI2.BAK";
  const Bytes previous = PatternBytes(Size + 4096, 5), old_bytes = PatternBytes(Size, 0),
              new_bytes = PatternBytes(Size, 77);
  WriteBytes(name, new_bytes);
  TZebFileDump dump;
  dump.FileName = name;
  ASSERT_TRUE(dump.Load());
  if (c.in_place) {
    // Written through its group by a plain user: a new inode could not stay the other user's.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0770), 0);
    ASSERT_EQ(::chown(name.c_str(), OtherUser, 0), 0);
    ASSERT_EQ(::chmod(name.c_str(), 0660), 0);
  }
  // Through the code under test, which also takes away what a killed copy or save left; as root,
  // so the save stays the other user's.
  const auto reset = [&] {
    if (c.in_place) velstora::AtomicReplaceFile(name, old_bytes.data(), old_bytes.size());
    velstora::AtomicReplaceFile(bak, previous.data(), previous.size());
  };
  const auto work = [&] {
    if (c.in_place) ::setfsuid(65534);
    TZebBackUpFile backup;
    backup.OrgFileName = name;
    const bool backed_up = backup.BackUp();
    ::_exit(backed_up && (!c.in_place || dump.Save()) ? 0 : 1);
  };
  const auto start = [&] {
    const pid_t child = ::fork();
    if (child == 0) work();
    return child;
  };

  // How long the work takes here, so that the kills spread over the whole of it and a bit beyond.
  const auto begin = Clock::now();
  for (int i = 0; i < 3; ++i) {
    reset();
    const pid_t child = start();
    ASSERT_GE(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const auto work_us =
      std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - begin).count() / 3;
  std::mt19937 random(777);
  std::uniform_int_distribution<long> delay_us(0, work_us * 3 / 2 + 200);

  const Bytes& source = c.in_place ? old_bytes : new_bytes;
  int kept_previous = 0, got_new = 0, torn_files = 0, trials = 0;
  const auto deadline = Clock::now() + TimeBudget;
  for (; trials < Trials && Clock::now() < deadline; ++trials) {
    SCOPED_TRACE(trials);
    reset();
    ASSERT_EQ(Entries(dir.path()), (std::vector<std::string>{"KOUKAI2.BAK", "KOUKAI2.DAT"}));
    const pid_t child = start();
    ASSERT_GE(child, 0);
    ::usleep(static_cast<useconds_t>(delay_us(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (WIFEXITED(status)) {
      ASSERT_EQ(WEXITSTATUS(status), 0) << "the work itself failed";
    }

    const Bytes backup = ContentsOrNone(bak);
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(bak)));
    if (backup == previous) {
      ++kept_previous;
    } else {
      ASSERT_TRUE(backup == source) << "the backup is neither the previous one nor the new one";
      ++got_new;
    }
    if (c.in_place) {
      const Bytes file = ContentsOrNone(name);
      if (file != old_bytes && file != new_bytes) {
        ++torn_files;
        ASSERT_TRUE(backup == old_bytes) << "a torn file without a whole backup of it";
      }
      struct stat st {};
      ASSERT_EQ(::stat(name.c_str(), &st), 0);
      ASSERT_EQ(st.st_uid, OtherUser);
    }
    for (const auto& entry : Entries(dir.path()))
      if (entry != "KOUKAI2.DAT" && entry != "KOUKAI2.BAK") {
        EXPECT_TRUE(entry.starts_with(".KOUKAI2.BAK.velstora-") ||
                    entry.starts_with(".KOUKAI2.DAT.velstora-"))
            << entry;
      }
  }
  // The next backup and save take away whatever is left.
  const pid_t child = start();
  ASSERT_GE(child, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"KOUKAI2.BAK", "KOUKAI2.DAT"}));
  EXPECT_EQ(trials, Trials) << "ran out of time";
  EXPECT_GT(kept_previous, 0);
  EXPECT_GT(got_new, 0);
  std::printf("%d trials, work %ld us: %d kept the previous backup, %d got the new one, %d torn\n",
              trials, static_cast<long>(work_us), kept_previous, got_new, torn_files);
}

INSTANTIATE_TEST_SUITE_P(Kills, BackUpKilled,
                         ::testing::Combine(::testing::Values(Case{"BackUp", false},
                                                              Case{"BackUpThenSaveInPlace", true}),
                                            ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).what) +
                                  (std::get<1>(info.param) ? "Named" : "Unnamed");
                         });

}  // namespace
