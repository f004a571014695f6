// A disk that reports EIO when the saved content is synced: Save says so, and the file on disk
// stays whole, with no temporary file left beside it. A sync that is merely interrupted is asked
// again: the backup and the save succeed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "base/exceptions.h"
#include "tests/durability/process.h"
#include "tests/support/tempdir.h"

namespace {

using velstora::testing::Entries;
using velstora::testing::PatternBytes;
using velstora::testing::ReadBytes;
using velstora::testing::RunProgram;
using velstora::testing::TempDir;
using velstora::testing::WriteBytes;
namespace fs = std::filesystem;

constexpr const char* WriteError = "ｽﾄﾘｰﾑへの書き込みｴﾗｰ";
constexpr std::size_t Size = 64 * 1024;

std::string UnconfirmedText(const std::string& name) {
  return velstora::SubstituteArg(
      "ファイル %s は置き換えましたが、ディスクへの書き込みを確認できませんでした。", name);
}

// The temporary file of a replace: unnamed (the default) or named (the fallback).
struct Kind {
  const char* what;
  const char* flag;  // for the save helper; empty for the default
};

void PrintTo(const Kind& kind, std::ostream* os) {
  *os << kind.what;
}

const Kind Kinds[] = {{"Unnamed", ""}, {"Named", "named"}};

std::vector<std::string> HelperArgs(const std::string& name, unsigned seed, const Kind& kind,
                                    bool backup = false) {
  std::vector<std::string> argv = {VELSTORA_SAVE_HELPER, name, std::to_string(Size),
                                   std::to_string(seed)};
  if (backup) argv.emplace_back("backup");
  if (*kind.flag != '\0') argv.emplace_back(kind.flag);
  return argv;
}

struct Case {
  const char* what;
  int failing_fsync;  // 1: the new content's, 2: the folder's, after the rename
  bool existing;
  bool new_on_disk;  // what the file holds afterwards: the new content, else the old (or none)
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.what;
}

class FsyncEio : public ::testing::TestWithParam<std::tuple<Case, Kind>> {};

TEST_P(FsyncEio, SaveFailsAndLeavesAWholeFile) {
  const auto& [c, kind] = GetParam();
  TempDir dir;
  const std::string name = dir / "KOUKAI2.DAT";
  const auto old_bytes = PatternBytes(Size, 1);
  if (c.existing) WriteBytes(name, old_bytes);

  const auto run = RunProgram(HelperArgs(name, 2, kind),
                              {std::string("LD_PRELOAD=") + VELSTORA_EIO_SHIM,
                               "VELSTORA_EIO_FSYNC=" + std::to_string(c.failing_fsync),
                               "ASAN_OPTIONS=verify_asan_link_order=0"});
  ASSERT_TRUE(run.started && !run.timed_out) << run.output;
  EXPECT_EQ(run.status, 1) << "Save returned true after a failed fsync";

  if (c.new_on_disk) {
    // The rename had already happened: the new file is there, whole, only not known to be on
    // disk, and the message says just that rather than that nothing changed.
    EXPECT_EQ(run.output, UnconfirmedText(name));
    EXPECT_EQ(ReadBytes(name), PatternBytes(Size, 2));
  } else {
    EXPECT_EQ(run.output, WriteError);
    if (c.existing) {
      EXPECT_EQ(ReadBytes(name), old_bytes);
    }
  }
  const std::vector<std::string> expected = c.existing || c.new_on_disk
                                                ? std::vector<std::string>{"KOUKAI2.DAT"}
                                                : std::vector<std::string>{};
  EXPECT_EQ(Entries(dir.path()), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Saves, FsyncEio,
    ::testing::Combine(::testing::Values(Case{"ContentOverAFile", 1, true, false},
                                         Case{"ContentOfANewFile", 1, false, false},
                                         Case{"FolderAfterTheRename", 2, true, true}),
                       ::testing::ValuesIn(Kinds)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).what) + std::get<1>(info.param).what;
    });

class FsyncInterrupted : public ::testing::TestWithParam<Kind> {};

TEST_P(FsyncInterrupted, BackUpAndSaveSucceed) {
  TempDir dir;
  const std::string name = dir / "KOUKAI2.DAT";
  WriteBytes(name, PatternBytes(Size, 1));
  WriteBytes(dir / "KOUKAI2.BAK", PatternBytes(100, 9));
  const auto run = RunProgram(HelperArgs(name, 2, GetParam(), true),
                              {std::string("LD_PRELOAD=") + VELSTORA_EIO_SHIM,
                               "VELSTORA_EINTR_FSYNC=1", "ASAN_OPTIONS=verify_asan_link_order=0"});
  ASSERT_TRUE(run.started && !run.timed_out) << run.output;
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(ReadBytes(name), PatternBytes(Size, 2));
  EXPECT_EQ(ReadBytes(dir / "KOUKAI2.BAK"), PatternBytes(Size, 1));
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"KOUKAI2.BAK", "KOUKAI2.DAT"}));
}

INSTANTIATE_TEST_SUITE_P(Saves, FsyncInterrupted, ::testing::ValuesIn(Kinds),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
