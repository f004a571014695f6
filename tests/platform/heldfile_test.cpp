#include "platform/heldfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/inputfile.h"
#include "platform/ownfolder.h"
#include "tests/support/system.h"
#include "tests/support/tempdir.h"

namespace {

using velstora::HeldFile;
using velstora::InputFile;
using velstora::testing::Path;
using velstora::testing::ReadBytes;
using velstora::testing::WriteBytes;
namespace fs = std::filesystem;

// Whatever a name stands for, the held file opens or refuses as a plain read would, for the same
// reason, and knows the same real path.
TEST(HeldFile, OpensAndRefusesAsAPlainRead) {
  velstora::testing::TempDir dir;
  const std::string save = dir / "KOUKAI2.DAT";
  WriteBytes(save, {1, 2, 3});
  fs::create_directory(Path(dir / "folder"));
  std::vector<std::string> names = {
      save, dir / "missing", dir / "folder", dir / "folder/", dir / "missing/KOUKAI2.DAT", ""};
  if (!velstora::testing::Lacks(velstora::testing::Feature::SymbolicLinks)) {
    fs::create_symlink("KOUKAI2.DAT", Path(dir / "link"));
    fs::create_symlink("missing", Path(dir / "broken"));
    names.push_back(dir / "link");
    names.push_back(dir / "broken");
  }
  if (velstora::testing::MakeFifo(dir / "fifo")) names.push_back(dir / "fifo");
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    HeldFile held(name);
    const InputFile plain(name);
    ASSERT_EQ(held.Valid(), plain.Valid());
    EXPECT_EQ(held.Why(), plain.Why());
    if (!held.Valid()) continue;
    EXPECT_EQ(held.Size(), plain.Size());
    EXPECT_TRUE(held.AtName());
    EXPECT_EQ(held.RealPath(), velstora::RealPath(name));
  }
}

#if !defined(_WIN32)
// The name is asked where it leads now; the bytes are read from the held file as they are now.
// (Windows holds nothing past the read: every step there goes by the name.)
TEST(HeldFile, TellsWhetherTheNameStillLeadsToIt) {
  velstora::testing::TempDir dir;
  const std::string save = dir / "KOUKAI2.DAT";
  WriteBytes(save, {1, 2, 3});
  HeldFile held(save);
  ASSERT_TRUE(held.Valid());
  WriteBytes(save, {4, 5, 6, 7});  // in place: still the file held
  EXPECT_TRUE(held.AtName());
  velstora::FileContent content;
  ASSERT_TRUE(held.ReadAll(content).Ok());
  EXPECT_EQ(content.Bytes, ReadBytes(save));

  const std::string other = dir / "OTHER.DAT";
  WriteBytes(other, {4, 5, 6, 7});
  fs::rename(Path(other), Path(save));  // the same bytes, another file
  EXPECT_FALSE(held.AtName());
  fs::remove(Path(save));
  EXPECT_FALSE(held.AtName());
  EXPECT_FALSE(held.NameStatus().has_value());
}
#endif

}  // namespace
