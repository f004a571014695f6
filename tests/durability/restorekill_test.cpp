// A restore killed at any moment, with the kernel's exchange of names and with the third name
// that file systems without it get: both contents are whole under some name, and the next
// restore finishes or undoes what was left, so that the save and its backup hold the two.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

#include "core/savesession.h"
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

constexpr std::size_t Size = 4 << 20;
constexpr int Trials = 150;

// Opens and restores the save; the exit status says whether it worked.
[[noreturn]] void RestoreAndExit(const std::string& save) {
  TZebFileDump image;
  velstora::SaveSession session(image);
  const bool ok = session.Open(save, velstora::SizeRule::Any).Ok() && session.Restore().Ok();
  ::_exit(ok ? 0 : 1);
}

class RestoreKilled : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { velstora::ForceNoExchange(!GetParam()); }
  void TearDown() override { velstora::ForceNoExchange(false); }
};

TEST_P(RestoreKilled, LeavesBothContentsWholeAndTheNextRestoreSorts) {
  TempDir dir;
  const std::string save = dir / "KOUKAI2.DAT", backup = dir / "KOUKAI2.BAK";
  const std::string third = save + ".swap";
  const Bytes a = PatternBytes(Size, 1), b = PatternBytes(Size, 2);
  std::mt19937 random(12345);
  // A whole restore takes some milliseconds: kill anywhere in it, and now and then not at all.
  std::uniform_int_distribution<int> delay(0, 40000);
  int finished = 0, killed_with_third = 0;
  for (int trial = 0; trial < Trials; ++trial) {
    SCOPED_TRACE(trial);
    WriteBytes(save, a);
    WriteBytes(backup, b);
    std::remove(third.c_str());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) RestoreAndExit(save);
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    finished += WIFEXITED(status);

    // Each content whole under some name, whatever the moment.
    const Bytes in_save = ContentsOrNone(save), in_backup = ContentsOrNone(backup);
    const Bytes in_third = ContentsOrNone(third);
    const auto somewhere = [&](const Bytes& content) {
      return in_save == content || in_backup == content || in_third == content;
    };
    ASSERT_TRUE(somewhere(a)) << "the file as it was is nowhere";
    ASSERT_TRUE(somewhere(b)) << "the backup is nowhere";
    ASSERT_TRUE(in_save == a || in_save == b) << "the save is not whole";
    killed_with_third += !in_third.empty();

    // The next restore sorts it out: afterwards the two names hold the two contents, nothing else.
    velstora::ForceNoExchange(false);
    TZebFileDump image;
    velstora::SaveSession session(image);
    ASSERT_TRUE(session.Open(save, velstora::SizeRule::Any).Ok());
    const auto next = session.Restore();
    ASSERT_TRUE(next.Ok()) << next.Text;
    velstora::ForceNoExchange(!GetParam());
    const Bytes after_save = ContentsOrNone(save), after_backup = ContentsOrNone(backup);
    ASSERT_TRUE((after_save == a && after_backup == b) || (after_save == b && after_backup == a));
    ASSERT_EQ(Entries(dir.path()), (std::vector<std::string>{"KOUKAI2.BAK", "KOUKAI2.DAT"}));
  }
  std::printf("%d trials: %d restores ran to the end, %d kills left a third name\n", Trials,
              finished, killed_with_third);
}

INSTANTIATE_TEST_SUITE_P(Ways, RestoreKilled, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Exchange" : "ThirdName";
                         });

}  // namespace
