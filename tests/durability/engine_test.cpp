// The durable-file engine under the session where only another process, another user or a
// file system without some calls sets the scene.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "core/history.h"
#include "core/messages.h"
#include "core/savesession.h"
#include "platform/fileops.h"
#include "platform/fileops_testhelper.h"
#include "platform/savelock.h"
#include "tests/durability/process.h"
#include "tests/support/datahome.h"
#include "tests/support/tempdir.h"

namespace velstora {
namespace {

using testing::Entries;
using testing::PatternBytes;
using testing::PrivateDataHome;
using testing::ReadBytes;
using testing::RunProgram;
using testing::TempDir;
using testing::WriteBytes;
using Bytes = std::vector<unsigned char>;
namespace fs = std::filesystem;

constexpr uid_t Player = 64301;
const auto Size = static_cast<std::size_t>(MinimumSaveSize) + 7;

std::size_t FirstAttribute() {
  return static_cast<std::size_t>(*RecordBase(0, 0) + SheetFields[0].AttributeIndex);
}

// Overwrites the file's bytes where they are, as a program that writes through a mapping does.
void WriteInPlace(const std::string& name, const Bytes& bytes) {
  std::fstream out(name, std::ios::in | std::ios::out | std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

class Engine : public ::testing::Test {
 protected:
  void SetUp() override { WriteBytes(save, original); }

  PrivateDataHome home;
  TempDir dir;
  const std::string save = dir / "KOUKAI2.DAT";
  const std::string backup = dir / "KOUKAI2.BAK";
  const Bytes original = PatternBytes(Size, 1);
  TZebFileDump image;
  SaveSession session{image};
};

// Another program writes the save after the last check, just before the rename: its content is
// kept as a generation and said, not replaced in silence.
TEST_F(Engine, AChangeInTheLastMomentIsKeptAsAGeneration) {
  ASSERT_TRUE(session.Open(save).Ok());
  image.WriteByte(77, static_cast<int32_t>(FirstAttribute()));
  Bytes theirs = original;
  theirs[10] ^= 0x5A;
  BeforeRenameForTests([&] { WriteInPlace(save, theirs); });
  const Outcome written = session.Write();
  BeforeRenameForTests({});
  ASSERT_TRUE(written.Ok()) << written.Text;
  const ListResult list = SaveHistory(save).List();
  ASSERT_TRUE(list.Ok()) << list.Text;
  ASSERT_FALSE(list.Generations.empty());
  const std::int64_t newest = list.Generations.front().Number;
  EXPECT_NE(written.Text.find(SubstituteArg(OvertakenKeptText, std::to_string(newest))),
            std::string::npos)
      << written.Text;
  EXPECT_EQ(SaveHistory(save).Read(newest).Bytes, theirs);
  Bytes ours = original;
  ours[FirstAttribute()] = 77;
  EXPECT_EQ(ReadBytes(save), ours);

  // Without a change the same write says nothing more than that it wrote.
  image.WriteByte(78, static_cast<int32_t>(FirstAttribute()));
  const Outcome again = session.Write();
  ASSERT_TRUE(again.Ok()) << again.Text;
  EXPECT_EQ(again.Text.find(OvertakenKeptText), std::string::npos) << again.Text;
}

// A writer who may not read the save's folder (mode 0333) and one who may wait on one lock; and
// a writer who opens the name just after another's rename still waits for that one.
TEST_F(Engine, EveryWriterWaitsOnTheSameLock) {
  if (::geteuid() != 0) GTEST_SKIP() << "playing a second user needs root";
  ASSERT_EQ(::chown(dir.path().c_str(), Player, Player), 0);
  ASSERT_EQ(::chmod(save.c_str(), 0666), 0);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0333), 0);
  int ready[2], done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setresgid(Player, Player, Player) != 0 || ::setresuid(Player, Player, Player) != 0)
      ::_exit(2);
    const auto lock = SaveLock::Take(save, std::chrono::milliseconds(0));
    char byte = lock ? 'y' : 'n';
    if (::write(ready[1], &byte, 1) != 1) ::_exit(3);
    if (::read(done[0], &byte, 1) != 1) ::_exit(4);
    ::_exit(0);
  }
  char got = 0;
  ASSERT_EQ(::read(ready[0], &got, 1), 1);
  EXPECT_EQ(got, 'y');
  // This writer can read the folder; the player's lock must still keep it out.
  EXPECT_FALSE(SaveLock::Take(save, std::chrono::milliseconds(20)).has_value());
  ASSERT_EQ(::write(done[1], "x", 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);

  // The lock held over a replace covers the file that takes the name.
  const auto lock = SaveLock::Take(save, std::chrono::milliseconds(0));
  ASSERT_TRUE(lock.has_value());
  const Bytes next = PatternBytes(Size, 2);
  ASSERT_TRUE(ReplaceDurably(save, next, {}).Ok());
  const pid_t late = ::fork();
  if (late == 0) ::_exit(SaveLock::Take(save, std::chrono::milliseconds(0)) ? 1 : 0);
  ASSERT_EQ(::waitpid(late, &status, 0), late);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the new file was not locked";
  ::close(ready[0]);
  ::close(ready[1]);
  ::close(done[0]);
  ::close(done[1]);
}

// Without the kernel's exchange the third name carries the save's owner and mode, as the
// exchange would: root's restore leaves the player's backup his.
TEST_F(Engine, RestoreWithoutTheExchangeKeepsOwnerAndMode) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving files to another user needs root";
  struct NoExchange {
    NoExchange() { ForceNoExchange(true); }
    ~NoExchange() { ForceNoExchange(false); }
  } no_exchange;
  const Bytes old = PatternBytes(Size, 4);
  WriteBytes(backup, old);
  for (const auto& name : {save, backup}) {
    ASSERT_EQ(::chown(name.c_str(), Player, Player), 0);
    ASSERT_EQ(::chmod(name.c_str(), 0640), 0);
  }
  ASSERT_TRUE(session.Open(save).Ok());
  const Outcome restored = session.Restore();
  ASSERT_TRUE(restored.Ok()) << restored.Text;
  EXPECT_EQ(ReadBytes(save), old);
  EXPECT_EQ(ReadBytes(backup), original);
  for (const auto& name : {save, backup}) {
    SCOPED_TRACE(name);
    struct stat st {};
    ASSERT_EQ(::stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, Player);
    EXPECT_EQ(st.st_gid, Player);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
  }
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"KOUKAI2.BAK", "KOUKAI2.DAT"}));
}

// A keep killed after its link leaves a temporary name; the next keep takes it away even when it
// finds the content kept already and stores nothing.
TEST_F(Engine, AKilledKeepsLeftoverGoesWithTheNextKeep) {
  const SaveHistory history(save);
  ASSERT_TRUE(history.KeepCurrent().Ok());
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
  const std::string folder = home.FolderFor(fs::canonical(save).string());
  const std::string left = folder + "/.1-x.gen.velstora-" + std::to_string(gone) + "-0-0.tmp";
  WriteBytes(left, original);
  const KeepResult again = history.KeepCurrent();
  ASSERT_TRUE(again.Ok()) << again.Text;
  EXPECT_FALSE(again.Stored);
  EXPECT_FALSE(fs::exists(left));
}

// A file system that keeps no modes and exchanges no names (FAT through FUSE): a write and a
// restore succeed there, and say so truthfully.
TEST_F(Engine, WritesAndRestoresWhereNoModeCanBeSet) {
  // Every file of such a file system has the mode it gives new files.
  const mode_t mask = ::umask(022);
  ::umask(mask);
  ASSERT_EQ(::chmod(save.c_str(), 0666 & ~mask), 0);
  // Under ASan the shim comes first in the preload list; ASan is told that this is meant.
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::vector<std::string> shim = {
      "LD_PRELOAD=" VELSTORA_NOMODES_SHIM,
      "ASAN_OPTIONS=" + std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0"};
  const auto set = RunProgram(
      {VELSTORA_CLI, "set", save, "--slot", "1", "--character", "1", "leadership=9"}, shim);
  ASSERT_EQ(set.status, 0) << set.output;
  Bytes written = original;
  written[FirstAttribute()] = 9;
  EXPECT_EQ(ReadBytes(save), written);
  EXPECT_EQ(ReadBytes(backup), original);
  const auto restore = RunProgram({VELSTORA_CLI, "restore", save}, shim);
  ASSERT_EQ(restore.status, 0) << restore.output;
  EXPECT_EQ(ReadBytes(save), original);
  EXPECT_EQ(ReadBytes(backup), written);
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"KOUKAI2.BAK", "KOUKAI2.DAT"}));
}

// A save with holes is backed up with its holes: the copy takes no more disk than the file.
TEST_F(Engine, TheBackUpOfASparseFileKeepsItsHoles) {
  const std::string sparse = dir / "SPARSE.DAT";
  WriteBytes(sparse, original);
  const off_t size = off_t{64} << 20;
  ASSERT_EQ(::truncate(sparse.c_str(), size), 0);
  struct stat st {};
  ASSERT_EQ(::stat(sparse.c_str(), &st), 0);
  if (st.st_blocks * 512 >= size) GTEST_SKIP() << "this file system keeps no holes";
  ASSERT_TRUE(CopyWholeFile(sparse, backup));
  struct stat copy {};
  ASSERT_EQ(::stat(backup.c_str(), &copy), 0);
  EXPECT_EQ(copy.st_size, size);
  EXPECT_LE(copy.st_blocks, st.st_blocks + 64);
  const Bytes head = ReadBytes(backup);
  EXPECT_TRUE(std::equal(original.begin(), original.end(), head.begin()));
  EXPECT_TRUE(std::all_of(head.begin() + static_cast<std::ptrdiff_t>(original.size()), head.end(),
                          [](unsigned char b) { return b == 0; }));
}

}  // namespace
}  // namespace velstora
