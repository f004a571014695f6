// velstora's own writers of one save at the same time, as separate processes of velstora-cli:
// each holds the save's lock from its check of the file to the end of its write, so an edit is
// never lost while its writer says it was written. One that finds the file changed exits 3 (or
// 2, when it was being replaced while it was read).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/savelayout.h"
#include "tests/support/tempdir.h"

namespace {

using velstora::testing::PatternBytes;
using velstora::testing::ReadBytes;
using velstora::testing::TempDir;
using velstora::testing::WriteBytes;
using Bytes = std::vector<unsigned char>;

constexpr int Rounds = 200;
const auto Size = static_cast<std::size_t>(velstora::MinimumSaveSize) + 100;

std::size_t At(int character, int field) {
  return static_cast<std::size_t>(
      *velstora::RecordBase(character, 0) +
      velstora::SheetFields[static_cast<std::size_t>(field)].AttributeIndex);
}

// Starts velstora-cli with args, its output thrown away.
pid_t Start(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::string program = VELSTORA_CLI;
  argv.push_back(program.data());
  std::vector<std::string> copies = args;
  for (auto& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

std::vector<std::string> Set(const std::string& save, int character, const std::string& word) {
  return {"set", save, "--slot", "1", "--character", std::to_string(character + 1), word};
}

TEST(Writers, TwoSetsAtOnceNeverBothSucceedWithAnEditLost) {
  TempDir dir;
  const std::string save = dir / "KOUKAI2.DAT";
  int both = 0, refused = 0;
  for (int round = 0; round < Rounds; ++round) {
    SCOPED_TRACE(round);
    const Bytes original = PatternBytes(Size, 3);
    WriteBytes(save, original);
    // Never the byte the file holds already, so that a lost edit shows.
    const auto value = static_cast<unsigned char>(original[At(0, 0)] ^ (round % 100 + 1));
    ASSERT_NE(original[At(1, 4)], value);
    const pid_t first = Start(Set(save, 0, "leadership=" + std::to_string(value)));
    const pid_t second = Start(Set(save, 1, "courage=" + std::to_string(value)));
    const int a = Wait(first), b = Wait(second);
    ASSERT_TRUE((a == 0 || a == 2 || a == 3) && (b == 0 || b == 2 || b == 3)) << a << " " << b;
    const Bytes now = ReadBytes(save);
    // Whoever said it wrote, wrote: its edit is in the file.
    if (a == 0) {
      ASSERT_EQ(now[At(0, 0)], value);
    }
    if (b == 0) {
      ASSERT_EQ(now[At(1, 4)], value);
    }
    both += a == 0 && b == 0;
    refused += a == 3 || b == 3;
  }
  std::printf("%d rounds: %d with both written, %d with one refused\n", Rounds, both, refused);
}

// A restore beside a set: the set's edit ends in the save or its backup whenever it exited 0,
// and a restore that exited 0 beside a refused set swapped exactly the two files.
TEST(Writers, SetBesideRestoreNeverLosesTheEdit) {
  TempDir dir;
  const std::string save = dir / "KOUKAI2.DAT", backup = dir / "KOUKAI2.BAK";
  const Bytes file = PatternBytes(Size, 3), copy = PatternBytes(Size, 4);
  ASSERT_NE(file[At(0, 0)], 101);
  ASSERT_NE(copy[At(0, 0)], 101);
  int swapped_only = 0;
  for (int round = 0; round < Rounds; ++round) {
    SCOPED_TRACE(round);
    WriteBytes(save, file);
    WriteBytes(backup, copy);
    const pid_t setter = Start(Set(save, 0, "leadership=101"));
    const pid_t restorer = Start({"restore", save});
    const int s = Wait(setter), r = Wait(restorer);
    // 2: the file was being replaced while it was read, and nothing was done.
    ASSERT_TRUE((s == 0 || s == 2 || s == 3) && (r == 0 || r == 2 || r == 3)) << s << " " << r;
    const Bytes now = ReadBytes(save), then = ReadBytes(backup);
    if (s == 0) {
      ASSERT_TRUE(now[At(0, 0)] == 101 || then[At(0, 0)] == 101);
    }
    if (s != 0 && r == 0) {
      ASSERT_EQ(now, copy);
      ASSERT_EQ(then, file);
      ++swapped_only;
    }
  }
  std::printf("%d rounds: %d where only the restore went through\n", Rounds, swapped_only);
}

}  // namespace
