#include "platform/fileidentity.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/system.h"
#include "tests/support/tempdir.h"

namespace {

using velstora::testing::Path;
namespace fs = std::filesystem;

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(Path(path), std::ios::binary | std::ios::trunc) << bytes;
}

TEST(FileIdentity, ChangesWhenTheFileOrTheNameChanges) {
  velstora::testing::TempDir dir;
  const std::string name = (dir / "KOUKAI2.DAT");
  Write(name, "abcdef");
  const auto before = velstora::IdentifyFile(name);
  ASSERT_TRUE(before.has_value());
  EXPECT_EQ(before->Size, 6);
  EXPECT_EQ(velstora::IdentifyFile(name), before);

  // Same size, same time stamp put back: only the content hash tells.
  const auto modified = fs::last_write_time(Path(name));
  Write(name, "abcdeX");
  fs::last_write_time(Path(name), modified);
  const auto rewritten = velstora::IdentifyFile(name);
  ASSERT_TRUE(rewritten.has_value());
  EXPECT_NE(rewritten->ContentHash, before->ContentHash);
  EXPECT_NE(rewritten, before);

  // Another file with the same bytes swapped in under the name: another inode.
  const std::string other = (dir / "other");
  Write(other, "abcdeX");
  fs::rename(Path(other), Path(name));
  const auto swapped = velstora::IdentifyFile(name);
  ASSERT_TRUE(swapped.has_value());
  EXPECT_EQ(swapped->ContentHash, rewritten->ContentHash);
  EXPECT_NE(swapped->Inode, rewritten->Inode);

  // A link at the name stands for the file it leads to.
  if (velstora::testing::Lacks(velstora::testing::Feature::SymbolicLinks)) return;
  fs::create_symlink(Path(name), Path(dir / "link"));
  EXPECT_EQ(velstora::IdentifyFile(dir / "link"), swapped);
}

TEST(FileIdentity, NoIdentityForWhatIsNotARegularFile) {
  velstora::testing::TempDir dir;
  EXPECT_FALSE(velstora::IdentifyFile((dir / "missing")).has_value());
  EXPECT_FALSE(velstora::IdentifyFile(dir.path().string()).has_value());
  // Where the system has FIFOs, one never hangs the caller.
  const std::string fifo = (dir / "fifo");
  if (velstora::testing::MakeFifo(fifo)) {
    EXPECT_FALSE(velstora::IdentifyFile(fifo).has_value());
  }
}

TEST(FileIdentity, HashOfBlocksEqualsHashOfTheWhole) {
  const std::string text = "KOUKAI2";
  EXPECT_EQ(velstora::HashBytes(text.data() + 3, 4, velstora::HashBytes(text.data(), 3)),
            velstora::HashBytes(text.data(), text.size()));
}

}  // namespace
