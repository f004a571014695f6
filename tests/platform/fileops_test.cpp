/*
 * Runs atomic replacement, whole-file copy and removal on real files in temporary folders, and
 * checks contents, modes, links and the folder listing. The listing matters as much as the bytes,
 * since it shows whether a temporary file was left behind. Replacement and copy are parametrised
 * suites that run once for each kind of temporary file. What depends on the system, such as
 * symbolic links or mode bits, is asked for first and skipped where it is lacking. Replacement
 * reports failure by an exception, copy and removal by returning false.
 */
#include "platform/fileops.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "base/exceptions.h"
#include "base/memstream.h"
#include "tests/support/system.h"
#include "tests/support/tempdir.h"
#include "tests/support/temporarykinds.h"

namespace {

using velstora::AtomicReplaceFile;
using velstora::testing::Entries;
using velstora::testing::Feature;
using velstora::testing::KindName;
using velstora::testing::Lacks;
using velstora::testing::PatternBytes;
using velstora::testing::ReadBytes;
using velstora::testing::TempDir;
using velstora::testing::TemporaryKinds;
using velstora::testing::WriteBytes;
using Bytes = std::vector<unsigned char>;
namespace fs = std::filesystem;

void Replace(const std::string& name, const Bytes& bytes) {
  AtomicReplaceFile(name, bytes.data(), bytes.size());
}

// The two empty classes exist to give each suite its own name, under which it is instantiated
// below.
class AtomicReplace : public TemporaryKinds {};
class Copy : public TemporaryKinds {};

// stat follows links, so for a link this is the mode of the file it leads to. The mask drops the
// file type and keeps the permission bits with setuid, setgid and sticky.
mode_t Mode(const std::string& name) {
  struct stat st {};
  EXPECT_EQ(stat(name.c_str(), &st), 0);
  return st.st_mode & 07777;
}

TEST_P(AtomicReplace, ReplacesContentKeepsModeAndLeavesNothingElse) {
  TempDir dir;
  const std::string name = dir / "KOUKAI2.DAT";
  WriteBytes(name, PatternBytes(5000));
  // A mode that new files do not usually get, so that one taken from the old file can be told from
  // a default.
  chmod(name.c_str(), 0640);
  Replace(name, {1, 2, 3});
  EXPECT_EQ(ReadBytes(name), (Bytes{1, 2, 3}));
  if (!Lacks(Feature::ModeBits)) {
    EXPECT_EQ(Mode(name), 0640u);
  }
  Replace(dir / "new.dat", PatternBytes(10));  // a new file is made, too
  EXPECT_EQ(ReadBytes(dir / "new.dat"), PatternBytes(10));
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"KOUKAI2.DAT", "new.dat"}));
}

TEST_P(AtomicReplace, WritesThroughSymbolicLinksWhichStayLinks) {
  VELSTORA_SKIP_WITHOUT(Feature::SymbolicLinks);
  TempDir dir;
  fs::create_directories(dir / "real/deep");
  fs::create_directory(dir / "links");
  const std::string file = dir / "real/deep/KOUKAI2.DAT";
  WriteBytes(file, {9});
  chmod(file.c_str(), 0604);
  // links/rel -> ../real/deep/KOUKAI2.DAT (relative to the link's folder), links/chain -> rel
  fs::create_symlink("../real/deep/KOUKAI2.DAT", dir / "links/rel");
  fs::create_symlink("rel", dir / "links/chain");
  fs::create_symlink(file, dir / "abs");
  int round = 0;
  for (const auto& link : {dir / "links/rel", dir / "links/chain", dir / "abs"}) {
    // Each round writes its own number, 1 to 3, so the bytes left by the round before cannot pass
    // for a write through this link.
    const Bytes content(7, static_cast<unsigned char>(++round));
    Replace(link, content);
    EXPECT_TRUE(fs::is_symlink(link)) << link;
    EXPECT_EQ(ReadBytes(file), content) << link;
  }
  EXPECT_EQ(Mode(file), 0604u);
  // Both the folder of the links and that of the file are listed, as a temporary file could be
  // left in either.
  EXPECT_EQ(Entries(dir / "links"), (std::vector<std::string>{"chain", "rel"}));
  EXPECT_EQ(Entries(dir / "real/deep"), (std::vector<std::string>{"KOUKAI2.DAT"}));

  // A link to a file not there yet makes the file where it points.
  fs::create_symlink("made.dat", dir / "dangling");
  Replace(dir / "dangling", {4});
  EXPECT_EQ(ReadBytes(dir / "made.dat"), Bytes{4});
  EXPECT_TRUE(fs::is_symlink(dir / "dangling"));
}

// The name is given a new file instead of having the old one overwritten; a write in place would
// show {2} under both names.
TEST_P(AtomicReplace, AHardLinkedFileGetsANewInodeAndTheOtherLinkKeepsTheOld) {
  TempDir dir;
  WriteBytes(dir / "a", {1});
  fs::create_hard_link(dir / "a", dir / "b");
  Replace(dir / "a", {2});
  EXPECT_EQ(ReadBytes(dir / "a"), Bytes{2});
  EXPECT_EQ(ReadBytes(dir / "b"), Bytes{1});
}

// Names reach the system as they are, whatever its own encoding of them (UTF-16 on Windows).
TEST_P(AtomicReplace, JapaneseFolderAndFileNames) {
  TempDir dir;
  fs::create_directories(velstora::testing::Path(dir / "セーブ/日本語"));
  const std::string name = dir / "セーブ/日本語/ｺｳｶｲ2.DAT";
  // The first call makes the file and the second replaces it, so both ways are taken with these
  // names.
  Replace(name, {1});
  Replace(name, {2, 3});
  EXPECT_TRUE(velstora::CopyWholeFile(name, dir / "セーブ/日本語/ｺｳｶｲ2.BAK"));
  standin::TMemoryStream stream;
  stream.LoadFromFile(dir / "セーブ/日本語/ｺｳｶｲ2.BAK");
  EXPECT_EQ(stream.Size(), 2);
  EXPECT_EQ(ReadBytes(name), (Bytes{2, 3}));
  EXPECT_EQ(Entries(velstora::testing::Path(dir / "セーブ/日本語")),
            (std::vector<std::string>{"ｺｳｶｲ2.BAK", "ｺｳｶｲ2.DAT"}));
}

TEST_P(AtomicReplace, CannotCreateFailsWithTheNameAsGivenAndTouchesNothing) {
  TempDir dir;
  WriteBytes(dir / "ro", {5});
  chmod((dir / "ro").c_str(), 0444);  // no write bit at all: refused under root as well
  fs::create_directory(dir / "sub");
  std::vector<std::string> names = {"",          dir / "missing/x", dir / "ro",
                                    dir / "sub", dir / "sub/",      dir / "sub/.."};
  std::vector<std::string> entries = {"ro", "sub"};
  // What the system has of links and FIFOs goes in too.
  if (!Lacks(Feature::SymbolicLinks)) {
    fs::create_symlink("ro", dir / "link-to-ro");
    // A link to itself can never be resolved, and has to end in the same error as the others, not
    // in endless following.
    fs::create_symlink("loop", dir / "loop");
    names.insert(names.end(), {dir / "link-to-ro", dir / "loop"});
    entries.insert(entries.end(), {"link-to-ro", "loop"});
  }
  // Opening a FIFO for writing normally blocks until someone reads from it, so a replacement that
  // simply opened its target would hang here.
  if (velstora::testing::MakeFifo(dir / "fifo")) {
    names.push_back(dir / "fifo");
    entries.push_back("fifo");
  }
  // The names were added in groups; the listing they are compared with is in sorted order.
  std::sort(entries.begin(), entries.end());
  for (const auto& name : names) {
    try {
      Replace(name, {1, 2});
      ADD_FAILURE() << "replaced " << name;
    } catch (const standin::EFCreateError& e) {
      // The message carries the name the caller passed: for a link its own name, not that of the
      // file behind it.
      EXPECT_EQ(std::string(e.what()), "ﾌｧｲﾙ " + name + " を作成できません");
    }
  }
  EXPECT_EQ(ReadBytes(dir / "ro"), Bytes{5});
  EXPECT_EQ(Entries(dir.path()), entries);
  EXPECT_TRUE(Entries(dir / "sub").empty());
}

TEST_P(AtomicReplace, UnwritableFolderFailsToCreate) {
  VELSTORA_SKIP_WITHOUT(Feature::UnwritableFolders);
  TempDir dir;
  fs::create_directory(dir / "locked");
  WriteBytes(dir / "locked/f", {1});
  // The file itself stays writable, but putting a new one in its place needs write access to the
  // folder.
  chmod((dir / "locked").c_str(), 0555);
  EXPECT_THROW(Replace(dir / "locked/f", {2}), standin::EFCreateError);
  EXPECT_EQ(ReadBytes(dir / "locked/f"), Bytes{1});
}

TEST_P(AtomicReplace, TakesAwayWhatAKilledSaveLeftButNotWhatALiveOneWrites) {
  TempDir dir;
  WriteBytes(dir / "KOUKAI2.DAT", {1});
  // No process has pid 0x7ffffff0; ours is alive.
  const std::string dead = ".KOUKAI2.DAT.velstora-2147483632-0-1.tmp";
  const std::string live = ".KOUKAI2.DAT.velstora-" + std::to_string(getpid()) + "-99-1.tmp";
  WriteBytes(dir / dead, {7});
  WriteBytes(dir / live, {7});
  // Its process is dead too, but it belongs to another file's save, and a replacement clears
  // leftovers of its own target only.
  WriteBytes(dir / ".OTHER.velstora-2147483632-0-1.tmp", {7});
  Replace(dir / "KOUKAI2.DAT", {2});
  EXPECT_EQ(
      Entries(dir.path()),
      (std::vector<std::string>{".KOUKAI2.DAT.velstora-" + std::to_string(getpid()) + "-99-1.tmp",
                                ".OTHER.velstora-2147483632-0-1.tmp", "KOUKAI2.DAT"}));
}

TEST_P(Copy, CopiesOverAnExistingTargetWithTheSourcesMode) {
  TempDir dir;
  WriteBytes(dir / "src", PatternBytes(200000));
  chmod((dir / "src").c_str(), 0640);
  // Longer than the source on purpose: a copy that wrote over it without cutting it would leave
  // 100000 old bytes at the end.
  WriteBytes(dir / "old", PatternBytes(300000, 5));
  EXPECT_TRUE(velstora::CopyWholeFile(dir / "src", dir / "old"));
  EXPECT_TRUE(velstora::CopyWholeFile(dir / "src", dir / "new"));
  EXPECT_EQ(ReadBytes(dir / "old"), PatternBytes(200000));
  EXPECT_EQ(ReadBytes(dir / "new"), PatternBytes(200000));
  if (!Lacks(Feature::ModeBits)) {
    EXPECT_EQ(Mode(dir / "new"), 0640u);
  }
  // An empty source is a valid one: the target must end up with no bytes, not keep its old ones.
  WriteBytes(dir / "empty", {});
  EXPECT_TRUE(velstora::CopyWholeFile(dir / "empty", dir / "old"));
  EXPECT_EQ(fs::file_size(dir / "old"), 0u);
}

TEST_P(Copy, RefusesWithoutChangingAnyFile) {
  TempDir dir;
  WriteBytes(dir / "src", {1, 2, 3});
  WriteBytes(dir / "ro", {4});
  chmod((dir / "ro").c_str(), 0444);
  fs::create_directory(dir / "sub");
  fs::create_hard_link(dir / "src", dir / "hard");
  struct Case {
    std::string source, target;
  };
  // Several pairs name one file twice: the same path, a hard link and, where there are any, a
  // symbolic link on either side. Comparing names would not catch them all, and emptying the
  // target would then destroy the source.
  std::vector<Case> cases = {
      {dir / "missing", dir / "t"},
      {dir / "sub", dir / "t"},
      {"", dir / "t"},
      {dir / "src", ""},
      {dir / "src", dir / "src"},
      {dir / "src", dir / "hard"},
      {dir / "src", dir / "ro"},
      {dir / "src", dir / "sub"},
      {dir / "src", dir / "no/t"},
  };
  std::vector<std::string> entries = {"hard", "ro", "src", "sub"};
  if (!Lacks(Feature::SymbolicLinks)) {
    fs::create_symlink("src", dir / "link");
    cases.insert(cases.end(), {{dir / "src", dir / "link"}, {dir / "link", dir / "src"}});
    entries.insert(entries.begin(), "link");
    std::sort(entries.begin(), entries.end());
  }
  for (const auto& c : cases)
    EXPECT_FALSE(velstora::CopyWholeFile(c.source, c.target)) << c.source << " -> " << c.target;
  EXPECT_EQ(ReadBytes(dir / "src"), (Bytes{1, 2, 3}));
  EXPECT_EQ(ReadBytes(dir / "ro"), Bytes{4});
  // The target "t" of the first cases must not appear either, so a refused copy does not leave
  // even an empty file.
  EXPECT_EQ(Entries(dir.path()), entries);
}

// Bool() runs each test with false and with true, and KindName makes the value part of the test's
// name. A TEST_P suite without such a line would not run at all.
INSTANTIATE_TEST_SUITE_P(Temporaries, AtomicReplace, ::testing::Bool(), KindName);
INSTANTIATE_TEST_SUITE_P(Temporaries, Copy, ::testing::Bool(), KindName);

TEST(RemoveFile, RemovesFilesOnly) {
  TempDir dir;
  WriteBytes(dir / "f", {1});
  fs::create_directory(dir / "sub");
  EXPECT_TRUE(velstora::RemoveFile(dir / "f"));
  // A name that is already gone gives false, not an exception.
  EXPECT_FALSE(velstora::RemoveFile(dir / "f"));
  // The folder is empty, so a general remove call would delete it; this one must refuse.
  EXPECT_FALSE(velstora::RemoveFile(dir / "sub"));
  EXPECT_TRUE(fs::exists(dir / "sub"));
}

}  // namespace
