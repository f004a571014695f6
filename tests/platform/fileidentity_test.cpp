#include "platform/fileidentity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "base/hashbytes.h"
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

// Once its time stamps have settled, the file's status tells a change (even one that puts the
// modification time back: the change time cannot be put back); before that, its bytes do.
TEST(FileIdentity, ASettledIdentityTellsAChangeByItsStatus) {
  VELSTORA_SKIP_WITHOUT(velstora::testing::Feature::FixedChangeTimes);
  velstora::testing::TempDir dir;
  const std::string name = (dir / "KOUKAI2.DAT");
  Write(name, "abcdef");
  std::optional<velstora::FileIdentity> then;
  for (int i = 0; i < 3000 && !(then && then->Settled); ++i) {
    then = velstora::IdentifyFile(name);
    if (!then->Settled) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(then && then->Settled);
  EXPECT_TRUE(velstora::StillTheFile(name, *then));

  // The hash is not even looked at then; unsettled, it decides.
  velstora::FileIdentity wrong_hash = *then;
  wrong_hash.ContentHash ^= 1;
  EXPECT_TRUE(velstora::StillTheFile(name, wrong_hash));
  wrong_hash.Settled = false;
  EXPECT_FALSE(velstora::StillTheFile(name, wrong_hash));

  const auto modified = fs::last_write_time(Path(name));
  Write(name, "abcdeX");
  fs::last_write_time(Path(name), modified);
  EXPECT_FALSE(velstora::StillTheFile(name, *then));
  EXPECT_FALSE(velstora::StatFile(name)->SameStatus(*then));
}

// Where no status can be trusted (any writer may set every time stamp), the bytes decide: the
// same file is still the file, a rewrite of it with its time put back is not.
TEST(FileIdentity, AnUnsettledIdentityIsCheckedByItsBytes) {
  velstora::testing::TempDir dir;
  const std::string name = (dir / "KOUKAI2.DAT");
  Write(name, "abcdef");
  auto then = velstora::IdentifyFile(name);
  ASSERT_TRUE(then.has_value());
  if (velstora::testing::Lacks(velstora::testing::Feature::FixedChangeTimes)) {
    EXPECT_FALSE(then->Settled);
  }
  then->Settled = false;
  EXPECT_TRUE(velstora::StillTheFile(name, *then));

  const auto status = velstora::StatFile(name);
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(status->SameStatus(*then));

  const auto modified = fs::last_write_time(Path(name));
  Write(name, "abcdeX");
  fs::last_write_time(Path(name), modified);
  EXPECT_FALSE(velstora::StillTheFile(name, *then));
}

TEST(FileIdentity, NoIdentityForWhatIsNotARegularFile) {
  velstora::testing::TempDir dir;
  EXPECT_FALSE(velstora::IdentifyFile((dir / "missing")).has_value());
  EXPECT_FALSE(velstora::IdentifyFile(velstora::testing::Utf8(dir.path())).has_value());
  // Where the system has FIFOs, one never hangs the caller.
  const std::string fifo = (dir / "fifo");
  if (velstora::testing::MakeFifo(fifo)) {
    EXPECT_FALSE(velstora::IdentifyFile(fifo).has_value());
  }
}

// However the bytes come in pieces, the hash is the same; any changed byte changes it.
TEST(FileIdentity, HashOfPiecesEqualsHashOfTheWhole) {
  const auto bytes = velstora::testing::PatternBytes(1000, 3);
  const auto whole = velstora::HashBytes(bytes.data(), bytes.size());
  for (const std::size_t piece : {1u, 7u, 31u, 32u, 33u, 64u, 999u}) {
    velstora::ContentHasher hasher;
    for (std::size_t at = 0; at < bytes.size(); at += piece)
      hasher.Add(bytes.data() + at, std::min(piece, bytes.size() - at));
    EXPECT_EQ(hasher.Value(), whole) << piece;
  }
  for (const std::size_t size : {0u, 5u, 31u, 32u, 100u, 1000u}) {
    for (std::size_t at = 0; at < size; at += 13) {
      auto changed = bytes;
      changed[at] ^= 1;
      EXPECT_NE(velstora::HashBytes(changed.data(), size), velstora::HashBytes(bytes.data(), size))
          << size << " " << at;
    }
  }
  EXPECT_NE(velstora::HashBytes(bytes.data(), 0), velstora::HashBytes(bytes.data(), 1));
}

}  // namespace
