// What Windows adds to the file operations: attributes that a replace keeps, and files that
// another program holds open.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/exceptions.h"
#include "base/memstream.h"
#include "platform/fileidentity.h"
#include "platform/fileops.h"
#include "tests/support/tempdir.h"

namespace {

using velstora::AtomicReplaceFile;
using velstora::testing::Entries;
using velstora::testing::Path;
using velstora::testing::ReadBytes;
using velstora::testing::TempDir;
using velstora::testing::WriteBytes;
using Bytes = std::vector<unsigned char>;

DWORD Attributes(const std::string& name) {
  return ::GetFileAttributesW(Path(name).wstring().c_str());
}

TEST(FileOpsWin32, AReplacedFileKeepsItsAttributes) {
  TempDir dir;
  const std::string name = dir / "KOUKAI2.DAT";
  WriteBytes(name, {1});
  ASSERT_TRUE(::SetFileAttributesW(Path(name).wstring().c_str(),
                                   FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  const Bytes fresh = {2, 3};
  std::optional<velstora::FileIdentity> written;
  AtomicReplaceFile(name, fresh.data(), fresh.size(), {}, &written);
  EXPECT_EQ(ReadBytes(name), fresh);
  // What was written, as it is on disk; never taken as settled here, so its hash decides.
  ASSERT_TRUE(written.has_value());
  EXPECT_EQ(written->Size, 2);
  EXPECT_FALSE(written->Settled);
  EXPECT_TRUE(written->SameStatus(*velstora::StatFile(name)));
  EXPECT_EQ(Attributes(name) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM),
            static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"KOUKAI2.DAT"});
}

// The game writing its save holds it open: we neither read torn bytes nor replace it under the
// game, and nothing is left beside it.
TEST(FileOpsWin32, AFileThatAnotherProgramWritesIsNeitherReadNorReplaced) {
  TempDir dir;
  const std::string name = dir / "KOUKAI2.DAT";
  WriteBytes(name, {1, 2, 3});
  const HANDLE game = ::CreateFileW(Path(name).wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(game, INVALID_HANDLE_VALUE);

  standin::TMemoryStream stream;
  try {
    stream.LoadFromFile(name);
    ADD_FAILURE() << "read a file another program holds";
  } catch (const standin::EFOpenError& e) {
    // The exact text, and why in words beside it, not as the system's number.
    EXPECT_EQ(std::string(e.what()), velstora::SubstituteArg("ﾌｧｲﾙ %s は開けません", name));
    EXPECT_EQ(e.Reason(), "他のプログラムが使っています。") << e.Reason();
  }
  const velstora::Result can = velstora::CanReplace(name);
  EXPECT_EQ(can.Cause, velstora::SystemCause::HeldOpen);
  EXPECT_NE(can.Text.find(velstora::CauseWords(velstora::SystemCause::HeldOpen)), std::string::npos)
      << can.Text;
  const Bytes fresh = {9};
  EXPECT_THROW(AtomicReplaceFile(name, fresh.data(), fresh.size()), standin::EFCreateError);
  EXPECT_FALSE(velstora::CopyWholeFile(name, dir / "KOUKAI2.BAK"));
  ::CloseHandle(game);

  EXPECT_EQ(ReadBytes(name), (Bytes{1, 2, 3}));
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"KOUKAI2.DAT"});
  stream.LoadFromFile(name);
  EXPECT_EQ(stream.Size(), 3);
}

// The read-only attribute is said as such, before anything is touched and by the replace itself.
TEST(FileOpsWin32, AReadOnlyAttributeIsSaidInWords) {
  TempDir dir;
  const std::string name = dir / "KOUKAI2.DAT";
  WriteBytes(name, {1, 2, 3});
  ASSERT_TRUE(::SetFileAttributesW(Path(name).wstring().c_str(), FILE_ATTRIBUTE_READONLY));
  const std::string words = velstora::CauseWords(velstora::SystemCause::ReadOnlyFile);
  const velstora::Result can = velstora::CanReplace(name);
  EXPECT_EQ(can.Cause, velstora::SystemCause::ReadOnlyFile);
  EXPECT_NE(can.Text.find(words), std::string::npos) << can.Text;
  const Bytes fresh = {9};
  const velstora::ReplaceResult replaced = velstora::ReplaceDurably(name, fresh, {});
  EXPECT_EQ(replaced.Cause, velstora::SystemCause::ReadOnlyFile);
  EXPECT_NE(replaced.Text.find(words), std::string::npos) << replaced.Text;
  ::SetFileAttributesW(Path(name).wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(ReadBytes(name), (Bytes{1, 2, 3}));
}

}  // namespace
