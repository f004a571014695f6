// A disk that reports EIO when the saved content is synced: Save says so with the write-failure
// text, and the file on disk stays whole, with no temporary file left beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/durability/process.h"
#include "tests/support/tempdir.h"

namespace {

using velstora::testing::PatternBytes;
using velstora::testing::ReadBytes;
using velstora::testing::RunProgram;
using velstora::testing::TempDir;
using velstora::testing::WriteBytes;
namespace fs = std::filesystem;

constexpr const char* kWriteError = "ｽﾄﾘｰﾑへの書き込みｴﾗｰ";
constexpr std::size_t kSize = 64 * 1024;

std::vector<std::string> Entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
  return names;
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

class FsyncEio : public ::testing::TestWithParam<Case> {};

TEST_P(FsyncEio, SaveFailsWithTheWriteTextAndLeavesAWholeFile) {
  const Case& c = GetParam();
  TempDir dir;
  const std::string name = dir / "KOUKAI2.DAT";
  const auto old_bytes = PatternBytes(kSize, 1);
  if (c.existing) WriteBytes(name, old_bytes);

  const auto run = RunProgram({VELSTORA_SAVE_HELPER, name, std::to_string(kSize), "2"},
                              {std::string("LD_PRELOAD=") + VELSTORA_EIO_SHIM,
                               "VELSTORA_EIO_FSYNC=" + std::to_string(c.failing_fsync),
                               "ASAN_OPTIONS=verify_asan_link_order=0"});
  ASSERT_TRUE(run.started && !run.timed_out) << run.output;
  EXPECT_EQ(run.status, 1) << "Save returned true after a failed fsync";
  EXPECT_EQ(run.output, kWriteError);

  if (c.new_on_disk) {
    // The rename had already happened: the new file is there, whole, only not known to be on disk.
    EXPECT_EQ(ReadBytes(name), PatternBytes(kSize, 2));
  } else if (c.existing) {
    EXPECT_EQ(ReadBytes(name), old_bytes);
  }
  const std::vector<std::string> expected = c.existing || c.new_on_disk
                                                ? std::vector<std::string>{"KOUKAI2.DAT"}
                                                : std::vector<std::string>{};
  EXPECT_EQ(Entries(dir.path()), expected);
}

INSTANTIATE_TEST_SUITE_P(Saves, FsyncEio,
                         ::testing::Values(Case{"ContentOverAFile", 1, true, false},
                                           Case{"ContentOfANewFile", 1, false, false},
                                           Case{"FolderAfterTheRename", 2, true, true}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
