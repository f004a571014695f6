// Runs with the ENOSPC shim preloaded (see CMakeLists.txt), and as root also on a small tmpfs:
// a history whose disk is full says so, and keeps every generation it had, and nothing else.
#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "base/exceptions.h"
#include "core/history.h"
#include "core/messages.h"
#include "platform/result.h"
#include "tests/support/datahome.h"
#include "tests/support/enospcshim.h"
#include "tests/support/tempdir.h"
#include "tests/support/temporarykinds.h"

namespace velstora {
namespace {

using testing::Armed;
using testing::Entries;
using testing::KindName;
using testing::PatternBytes;
using testing::PrivateDataHome;
using testing::Shim;
using testing::TempDir;
using testing::TemporaryKinds;
using testing::WriteBytes;
namespace fs = std::filesystem;

constexpr int64_t Size = 3 * 4096 + 100;

class HistoryDiskFull : public TemporaryKinds {
 protected:
  void SetUp() override {
    TemporaryKinds::SetUp();
    ASSERT_NE(Shim(), nullptr) << "run with the ENOSPC shim in LD_PRELOAD";
    WriteBytes(save, PatternBytes(100, 1));
  }
  KeepResult KeepSeed(unsigned seed, std::size_t size = Size) const {
    const auto bytes = PatternBytes(size, seed);
    return history.Keep(bytes.data(), bytes.size(), {1700000000, 0});
  }
  // What the history held before stays, each generation whole, and nothing is added.
  void ExpectAsBefore(const std::vector<std::string>& entries, std::size_t size = Size) const {
    EXPECT_EQ(Entries(Folder()), entries);
    const ListResult list = history.List();
    ASSERT_TRUE(list.Ok()) << list.Text;
    for (const auto& g : list.Generations)
      EXPECT_EQ(history.Read(g.Number).Bytes, PatternBytes(size, static_cast<unsigned>(g.Number)));
  }
  std::string Folder() const { return home.FolderFor(fs::weakly_canonical(save)); }
  std::string NotKept(const char* text) const { return SubstituteArg(text, Folder()); }

  PrivateDataHome home;
  TempDir dir;
  std::string save = dir / "KOUKAI2.DAT";
  SaveHistory history{save};
};

TEST_P(HistoryDiskFull, AFullDiskKeepsNothingAndSaysSo) {
  // The first keep of all: not even the folder's name fits; the folder made is taken next time.
  {
    Armed full(0, 0, false);
    const KeepResult kept = KeepSeed(1);
    EXPECT_EQ(kept.Why, HistoryCause::DiskFull);
    EXPECT_EQ(kept.Text, NotKept(NotKeptDiskFullText));
  }
  EXPECT_EQ(Entries(Folder()), std::vector<std::string>{});
  ASSERT_TRUE(KeepSeed(1).Ok());
  ASSERT_TRUE(KeepSeed(2).Ok());
  const auto entries = Entries(Folder());

  for (int64_t left : {int64_t{0}, int64_t{1}, int64_t{4095}, int64_t{4096}, Size - 1}) {
    SCOPED_TRACE(left);
    {
      Armed full(left, 0, false);
      const KeepResult kept = KeepSeed(3);
      EXPECT_EQ(kept.Why, HistoryCause::DiskFull);
      EXPECT_EQ(kept.Text, NotKept(NotKeptDiskFullText));
    }
    ExpectAsBefore(entries);
  }
  {
    Armed broken(-1, 0, true);
    const KeepResult kept = KeepSeed(3);
    EXPECT_EQ(kept.Why, HistoryCause::CannotWrite);
    // The failed sync said in words.
    EXPECT_EQ(kept.Text, NotKept(NotKeptText) + "\n" + CauseWords(SystemCause::IoError));
  }
  ExpectAsBefore(entries);
  // Short writes are continued, not taken for the end.
  {
    Armed trickle(-1, 1000, false);
    const KeepResult kept = KeepSeed(3);
    ASSERT_TRUE(kept.Ok()) << kept.Text;
    EXPECT_EQ(kept.Number, 3);
  }
  EXPECT_EQ(history.Read(3).Bytes, PatternBytes(Size, 3));
}

INSTANTIATE_TEST_SUITE_P(Temporaries, HistoryDiskFull, ::testing::Bool(), KindName);

// The data folder on a tmpfs of 256 KiB, mounted for the test: the disk really fills.
class HistorySmallTmpfs : public HistoryDiskFull {
 protected:
  void SetUp() override {
    HistoryDiskFull::SetUp();
    if (geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
    fs::create_directories(home.Data());
    if (mount("tmpfs", home.Data().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k") != 0)
      GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    mounted = true;
  }
  void TearDown() override {
    if (mounted) umount2(home.Data().c_str(), MNT_DETACH);
    HistoryDiskFull::TearDown();
  }
  bool mounted = false;
};

TEST_P(HistorySmallTmpfs, AGenerationLargerThanTheRoomLeftFailsAndTheOthersStay) {
  constexpr std::size_t Large = 100 * 1024;
  ASSERT_TRUE(KeepSeed(1, Large).Ok());
  ASSERT_TRUE(KeepSeed(2, Large).Ok());
  const auto entries = Entries(Folder());
  const KeepResult kept = KeepSeed(3, Large);
  EXPECT_EQ(kept.Why, HistoryCause::DiskFull);
  EXPECT_EQ(kept.Text, NotKept(NotKeptDiskFullText));
  ExpectAsBefore(entries, Large);
}

INSTANTIATE_TEST_SUITE_P(Temporaries, HistorySmallTmpfs, ::testing::Bool(), KindName);

}  // namespace
}  // namespace velstora
