// A save killed at any moment leaves the old file or the new one, whole, and nothing else.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>

#include "components/zebfileio.h"
#include "platform/fileops.h"
#include "platform/fileops_testhelper.h"
#include "tests/support/tempdir.h"

namespace {

using velstora::testing::PatternBytes;
using velstora::testing::TempDir;
using velstora::testing::WriteBytes;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr std::size_t Size = 8 << 20;
constexpr int Trials = 300;
constexpr auto TimeBudget = std::chrono::seconds(60);

// The whole file in one read: the helper's byte-wise read is too slow for hundreds of rounds.
std::vector<unsigned char> Contents(const std::string& name) {
  std::vector<unsigned char> bytes(fs::file_size(name));
  std::FILE* file = std::fopen(name.c_str(), "rb");
  if (file == nullptr) return {};
  const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  bytes.resize(got);
  return bytes;
}

std::vector<std::string> Entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
  return names;
}

// With the unnamed temporary file and with the named one.
class SaveKilled : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { velstora::ForceNamedTemporaryFiles(GetParam()); }
  void TearDown() override { velstora::ForceNamedTemporaryFiles(false); }
};

TEST_P(SaveKilled, LeavesTheOldOrTheNewFileWholeAndNoTemporaryFile) {
  TempDir dir;
  const std::string name = dir / "KOUKAI2.DAT";
  const auto old_bytes = PatternBytes(Size, 0);
  const auto new_bytes = PatternBytes(Size, 77);
  WriteBytes(name, new_bytes);
  TZebFileDump dump;
  dump.FileName = name;
  ASSERT_TRUE(dump.Load());

  // How long a save takes here, so that the kills spread over the whole of it and a bit beyond.
  const auto start = Clock::now();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(dump.Save());
  const auto save_us =
      std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count() / 3;
  std::mt19937 random(12345);
  std::uniform_int_distribution<long> delay_us(0, save_us * 3 / 2 + 200);

  int kept_old = 0, got_new = 0, trials = 0;
  const auto deadline = Clock::now() + TimeBudget;
  for (; trials < Trials && Clock::now() < deadline; ++trials) {
    // The reset goes through the atomic save too, which also takes away what a killed save left.
    velstora::AtomicReplaceFile(name, old_bytes.data(), old_bytes.size());
    ASSERT_EQ(Entries(dir.path()), std::vector<std::string>{"KOUKAI2.DAT"}) << "trial " << trials;

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(dump.Save() ? 0 : 1);
    usleep(static_cast<useconds_t>(delay_us(random)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (WIFEXITED(status)) {
      ASSERT_EQ(WEXITSTATUS(status), 0) << "the save itself failed";
    }

    const auto on_disk = Contents(name);
    if (on_disk == old_bytes) {
      ++kept_old;
    } else {
      ASSERT_TRUE(on_disk == new_bytes) << "trial " << trials << ": neither old nor new";
      ++got_new;
    }
    // A kill mid-write leaves no named file at all; only the instant between naming the
    // finished file and the rename may, and the next save takes that away (checked above).
    for (const auto& entry : Entries(dir.path()))
      if (entry != "KOUKAI2.DAT") {
        EXPECT_TRUE(entry.starts_with(".KOUKAI2.DAT.velstora-")) << entry;
      }
  }
  velstora::AtomicReplaceFile(name, old_bytes.data(), old_bytes.size());
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"KOUKAI2.DAT"});
  // Kills that landed before the rename and after it, or the test showed nothing.
  EXPECT_GT(kept_old, 0);
  EXPECT_GT(got_new, 0);
  std::printf("%d trials, save %ld us: %d kept the old file, %d got the new one\n", trials,
              static_cast<long>(save_us), kept_old, got_new);
}

INSTANTIATE_TEST_SUITE_P(Temporaries, SaveKilled, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Named" : "Unnamed"; });

}  // namespace
