/*
 * Checks what TMemoryStream reports when a file cannot be opened. OpenErrorOf loads a name into a
 * fresh stream and joins the error's message and reason with a line break; Expected builds the
 * same shape, so one comparison covers both. The first test runs through names that fail for
 * different reasons, the second takes away the right to read.
 */
#include "base/memstream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "tests/support/system.h"
#include "tests/support/tempdir.h"
#include "tests/support/unprivileged.h"

namespace {

using velstora::testing::AsUnprivileged;
using velstora::testing::TempDir;
using velstora::testing::WriteBytes;

// The message of the open error that loading name throws.
std::string OpenErrorOf(const std::string& name) {
  standin::TMemoryStream stream;
  try {
    stream.LoadFromFile(name);
  } catch (const standin::EFOpenError& error) {
    // The exact text, and the reason beside it.
    return std::string(error.what()) + "\n" + error.Reason();
  }
  // Reached when nothing was thrown; it can equal no Expected text, so an unexpected success fails
  // the comparison.
  return "(loaded)";
}

std::string Expected(const std::string& name, const std::string& reason) {
  return "ﾌｧｲﾙ " + name + " は開けません\n" + reason + "。";
}

TEST(MemoryStreamLoad, AnOpenErrorSaysWhyInJapanese) {
  TempDir dir;
  const std::string save = dir / "KOUKAI2.DAT";
  WriteBytes(save, {1, 2, 3});
  std::filesystem::create_directory(dir / "folder");
  struct Case {
    std::string name, reason;
  };
  std::vector<Case> cases = {
      {dir / "NONE.DAT", "そのファイルはありません"},
      {dir / "none/KOUKAI2.DAT", "そのファイルはありません"},
      {save + "/KOUKAI2.DAT", "そのファイルはありません"},  // through a file as if a folder
      {"", "ファイル名がありません"},
      {dir / "folder", "フォルダーです"},
      {velstora::testing::NullDevice(), "通常のファイルではありません"},
      {dir / std::string(300, 'x'), "名前が長すぎます"},
  };
  if (velstora::testing::MakeFifo(dir / "fifo"))
    cases.push_back({dir / "fifo", "通常のファイルではありません"});
  for (const auto& c : cases) EXPECT_EQ(OpenErrorOf(c.name), Expected(c.name, c.reason));
}

TEST(MemoryStreamLoad, AnUnreadableFileSaysThereIsNoPermission) {
  TempDir dir;
  const std::string save = dir / "KOUKAI2.DAT";
  WriteBytes(save, {1, 2, 3});
  VELSTORA_SKIP_WITHOUT(velstora::testing::Feature::ModeBits);
  namespace fs = std::filesystem;
  // Others may pass through the folder but nobody may read the file, so the refusal comes from the
  // file itself and not from its folder.
  fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::others_exec);
  fs::permissions(save, fs::perms::owner_write);
  AsUnprivileged unprivileged;
  if (!unprivileged.Active()) GTEST_SKIP() << "cannot drop file access rights here";
  EXPECT_EQ(OpenErrorOf(save), Expected(save, "読み込む権限がありません"));
}

}  // namespace
