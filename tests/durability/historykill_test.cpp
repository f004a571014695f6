// A generation's keeping killed at any moment: the save, and every generation kept before, stay
// whole; the one being kept is there whole or not at all; the original is never lost.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <set>

#include "core/history.h"
#include "tests/support/datahome.h"
#include "tests/support/tempdir.h"
#include "tests/support/temporarykinds.h"

namespace velstora {
namespace {

using testing::Entries;
using testing::KindName;
using testing::PatternBytes;
using testing::PrivateDataHome;
using testing::ReadBytes;
using testing::TempDir;
using testing::TemporaryKinds;
using testing::WriteBytes;
using Clock = std::chrono::steady_clock;

// Forks a child per trial that keeps one more generation, kills it after a random delay and then
// inspects the same history from the parent. Three undisturbed keeps come first: they fill the
// history and time a keep, which sets the range of the delays. The map from generation number to
// seed carries over from trial to trial, so each surviving generation can be compared with
// regenerated bytes. A last undisturbed keep must clear what the kills left behind.
constexpr std::size_t Size = 4 << 20;
constexpr int Trials = 200;
// Checked only between trials, so a slow disk gives fewer than 200 trials rather than a failure.
constexpr auto TimeBudget = std::chrono::seconds(60);
constexpr int32_t Kept = 3;  // small, so that kills land in pruning too

class KeepKilled : public TemporaryKinds {};

TEST_P(KeepKilled, LeavesTheSaveAndEveryOlderGenerationWhole) {
  PrivateDataHome home;
  TempDir dir;
  const std::string save = dir / "KOUKAI2.DAT";
  WriteBytes(save, PatternBytes(1000, 1));
  SaveHistory history(save);
  history.Generations = Kept;
  const std::string folder = home.FolderFor(std::filesystem::weakly_canonical(save));

  // Which content each number holds; the seeds stay below 2048, so every content differs.
  std::map<std::int64_t, unsigned> seed_of;
  unsigned seed = 1;
  const auto keep_here = [&] {
    const auto bytes = PatternBytes(Size, seed);
    const KeepResult kept = history.Keep(bytes.data(), bytes.size(), {1700000000, 0});
    ASSERT_TRUE(kept.Ok()) << kept.Text;
    // The seed moves on only after a successful keep, so the first three generations hold seeds 1
    // to 3.
    seed_of[kept.Number] = seed++;
  };
  const auto start = Clock::now();
  for (int i = 0; i < 3; ++i) keep_here();
  const auto keep_us =
      std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count() / 3;
  std::mt19937 random(4711);
  // Reaches past the mean keep time so that some children finish first: a mean of 10000 us gives
  // delays from 0 to 15200 us.
  std::uniform_int_distribution<long> delay_us(0, keep_us * 3 / 2 + 200);

  int stored = 0, not_stored = 0, trials = 0;
  // Process ids, as text, of each trial's child, even one that finished before the signal; they
  // accumulate because a leftover may outlast its own trial.
  std::set<std::string> killed;
  const auto deadline = Clock::now() + TimeBudget;
  for (; trials < Trials && Clock::now() < deadline; ++trials) {
    SCOPED_TRACE(trials);
    const ListResult before = history.List();
    ASSERT_TRUE(before.Ok()) << before.Text;
    const std::int64_t newest = before.Generations.front().Number;
    const auto bytes = PatternBytes(Size, seed);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // _exit skips the exit handlers and the stdio buffers inherited from the parent.
    if (child == 0) _exit(history.Keep(bytes.data(), bytes.size(), {1700000000, 0}).Ok() ? 0 : 1);
    usleep(static_cast<useconds_t>(delay_us(random)));
    // A child that has already finished stays a zombie until waitpid, so its id cannot have passed
    // to another process.
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A normal exit means the keep beat the signal and must have succeeded; after a kill either
    // outcome is accepted.
    if (WIFEXITED(status)) {
      ASSERT_EQ(WEXITSTATUS(status), 0) << "the keep itself failed";
    }

    const ListResult after = history.List();
    ASSERT_TRUE(after.Ok()) << after.Text;
    bool got_new = false;
    for (const auto& g : after.Generations) {
      // Pruned numbers stay in the map, so an unknown number can only come from this trial's
      // child.
      if (!seed_of.contains(g.Number)) {
        ASSERT_GT(g.Number, newest);
        ASSERT_FALSE(got_new) << "two new generations";
        seed_of[g.Number] = seed;
        got_new = true;
      }
      const ReadResult read = history.Read(g.Number);
      ASSERT_TRUE(read.Ok()) << read.Text;
      ASSERT_TRUE(read.Bytes == PatternBytes(Size, seed_of[g.Number])) << "generation " << g.Number;
    }
    ASSERT_EQ(after.Generations.back().Number, 1) << "the original went";
    ASSERT_TRUE(std::any_of(after.Generations.begin(), after.Generations.end(),
                            [&](const Generation& g) { return g.Number == newest; }))
        << "the newest before the kill went";
    // Only a killed keep's temporary name may stay, until a keep that gets as far takes it away.
    killed.insert(std::to_string(child));
    const auto left_by_a_kill = [&killed](const std::string& name) {
      const auto tag = name.find(".velstora-");
      if (!name.starts_with('.') || !name.ends_with(".tmp") || tag == std::string::npos)
        return false;
      // Skips the 10 characters of the tag: in ".a.velstora-4321-0.tmp" the tag is at 2, the id
      // starts at 12 and ends before the dash at 16, giving "4321".
      const auto pid = tag + 10;
      return killed.contains(name.substr(pid, name.find('-', pid) - pid));
    };
    for (const auto& name : Entries(folder))
      ASSERT_TRUE(name == "path.txt" || name.ends_with(".gen") ||
                  (GetParam() && left_by_a_kill(name)))
          << name;
    // Advances even when nothing was stored, so a later generation never shares content with a
    // lost one.
    ++seed;
    ++(got_new ? stored : not_stored);
  }
  keep_here();
  // No exception for temporary names here, unlike in the loop.
  for (const auto& name : Entries(folder))
    EXPECT_TRUE(name == "path.txt" || name.ends_with(".gen")) << name;
  EXPECT_EQ(ReadBytes(save), PatternBytes(1000, 1));
  // Kills that landed before the generation was named and after, or the test showed nothing.
  EXPECT_GT(stored, 0);
  EXPECT_GT(not_stored, 0);
  std::printf("%d trials, keep %ld us: %d stored, %d not\n", trials, static_cast<long>(keep_us),
              stored, not_stored);
}

INSTANTIATE_TEST_SUITE_P(Temporaries, KeepKilled, ::testing::Bool(), KindName);

}  // namespace
}  // namespace velstora
