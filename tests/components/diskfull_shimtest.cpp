// Runs with the ENOSPC shim preloaded (see CMakeLists.txt), and as root also on a small tmpfs.
#include <dlfcn.h>
#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "components/zebfileio.h"
#include "tests/support/tempdir.h"

namespace {

using velstora::testing::PatternBytes;
using velstora::testing::ReadBytes;
using velstora::testing::TempDir;
using velstora::testing::WriteBytes;
namespace fs = std::filesystem;

// Both failures forced here, no room for a write and a failed sync, must leave exactly this text
// in ErrMsg.
const std::string kWriteError = "ｽﾄﾘｰﾑへの書き込みｴﾗｰ";
// 12388 bytes, three blocks of 4096 and a partial one, so limits such as 4095 and 4096 fall inside
// the image and on a block edge.
constexpr int32_t kSize = 3 * 4096 + 100;

using ArmFn = void (*)(int64_t, int64_t, bool);

// The symbol is looked up at run time, so the program links without the shim. The result is null
// when the shim is not loaded, which SetUp must rule out before an Armed calls through it.
ArmFn Shim() {
  return reinterpret_cast<ArmFn>(dlsym(RTLD_DEFAULT, "velstora_shim_arm"));
}

// While alive, writes and syncs behave as the shim is told.
class Armed {
 public:
  // A left of -1 sets no limit on the bytes still accepted, and a chunk of 0 none on the size of
  // one write.
  Armed(int64_t left, int64_t chunk, bool fsync_fails) { Shim()(left, chunk, fsync_fails); }
  ~Armed() { Shim()(-1, 0, false); }
};

class DiskFull : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(Shim(), nullptr) << "run with the ENOSPC shim in LD_PRELOAD";
    WriteBytes(name, PatternBytes(kSize));
    dump.FileName = name;
    ASSERT_TRUE(dump.Load());
    for (int32_t i = 0; i < kSize; i += 7) dump.WriteByte(0xEE, i);
  }
  void ExpectOriginalAlone() {
    EXPECT_EQ(ReadBytes(name), PatternBytes(kSize));
    // One directory entry means that the failed save left no temporary file beside the original.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  }
  TempDir dir;
  std::string name = dir / "KOUKAI2.DAT";
  TZebFileDump dump;
};

TEST_F(DiskFull, RunningOutOfSpaceFailsAndKeepsTheOriginal) {
  for (int64_t left : {0, 1, 4095, 4096, kSize - 1}) {
    {
      Armed full(left, 0, false);
      EXPECT_FALSE(dump.Save()) << left;
    }
    EXPECT_EQ(dump.ErrMsg, kWriteError) << left;
    ExpectOriginalAlone();
    // A successful Save does not clear ErrMsg, so without this a later round could pass on the
    // text of an earlier one.
    dump.ErrMsg.clear();
  }
  // With room for all of it, the same image saves.
  {
    Armed room(kSize, 0, false);
    EXPECT_TRUE(dump.Save());
  }
  EXPECT_EQ(fs::file_size(name), static_cast<uintmax_t>(kSize));
}

TEST_F(DiskFull, ShortWritesAreContinuedNotTakenForTheEnd) {
  {
    // At 1000 bytes a write, 12388 bytes take thirteen writes, the last of 388.
    Armed trickle(-1, 1000, false);
    EXPECT_TRUE(dump.Save()) << dump.ErrMsg;
  }
  auto expected = PatternBytes(kSize);
  for (int32_t i = 0; i < kSize; i += 7) expected[i] = 0xEE;
  EXPECT_EQ(ReadBytes(name), expected);
}

TEST_F(DiskFull, AFailedSyncIsAFailedSave) {
  {
    Armed broken(-1, 0, true);
    EXPECT_FALSE(dump.Save());
  }
  EXPECT_EQ(dump.ErrMsg, kWriteError);
  ExpectOriginalAlone();
}

TEST(DiskFullTmpfs, SaveLargerThanTheFileSystemFailsAndKeepsTheOriginal) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
  TempDir dir;
  const std::string mount_point = dir / "small";
  fs::create_directory(mount_point);
  if (mount("tmpfs", mount_point.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
  // Declared after dir, so it is destroyed first and the mount is gone before the folder is
  // removed, also when an ASSERT returns early.
  struct Unmount {
    std::string at;
    ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
  } unmount{mount_point};

  const std::string name = mount_point + "/KOUKAI2.DAT";
  WriteBytes(name, PatternBytes(100 * 1024));
  TZebFileDump dump;
  dump.FileName = name;
  ASSERT_TRUE(dump.Load());
  // The image grows to 204801 bytes; with the 102400 of the old file that makes 307201, over the
  // 262144 available.
  dump.WriteByte(1, 200 * 1024);  // old and new together do not fit in 256 KiB
  EXPECT_FALSE(dump.Save());
  EXPECT_EQ(dump.ErrMsg, kWriteError);
  EXPECT_EQ(ReadBytes(name), PatternBytes(100 * 1024));
  EXPECT_EQ(std::distance(fs::directory_iterator(mount_point), fs::directory_iterator()), 1);
}

}  // namespace
