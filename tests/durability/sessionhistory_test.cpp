// The save session with its history, where only the system can set the scene: a data folder on a
// disk that is full (a small tmpfs, as root), and velstora-cli run by a player who may write the
// save but not its folder (root plays a plain user through setpriv).
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "core/history.h"
#include "core/messages.h"
#include "core/savesession.h"
#include "tests/durability/process.h"
#include "tests/support/datahome.h"
#include "tests/support/tempdir.h"

namespace velstora {
namespace {

using testing::AsUser;
using testing::CopyForAnyUser;
using testing::Entries;
using testing::HaveProgram;
using testing::PatternBytes;
using testing::PrivateDataHome;
using testing::ReadBytes;
using testing::RunProgram;
using testing::TempDir;
using testing::WriteBytes;
using Bytes = std::vector<unsigned char>;
namespace fs = std::filesystem;

constexpr uid_t Nobody = 65534;
const auto SaveSize = static_cast<std::size_t>(MinimumSaveSize) + 11;

std::size_t FirstAttribute() {
  return static_cast<std::size_t>(*RecordBase(0, 0) + SheetFields[0].AttributeIndex);
}

// The data folder on a tmpfs of 1 MiB, mounted for the test, that is filled once the original
// is kept: the next generation finds no room, and the backup beside the save is copy enough.
TEST(SessionHistoryDiskFull, AFullDataFolderLeavesTheBackUpToDoAndIsSaid) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
  PrivateDataHome home;
  fs::create_directories(home.Data());
  if (::mount("tmpfs", home.Data().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
  struct Unmount {
    std::string at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{home.Data()};

  TempDir dir;
  const std::string save = dir / "KOUKAI2.DAT";
  const std::string backup = dir / "KOUKAI2.BAK";
  const Bytes original = PatternBytes(SaveSize, 1);
  WriteBytes(save, original);
  TZebFileDump image;
  SaveSession session(image);
  ASSERT_TRUE(session.Open(save).Ok());
  image.WriteByte(1, static_cast<int32_t>(FirstAttribute()));
  ASSERT_EQ(session.Write().Text, WrittenText);

  // Whatever room is left goes to a file of its own.
  {
    std::ofstream filler(home.Data() + "/filler", std::ios::binary);
    const std::vector<char> block(4096, 'x');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
    }
  }
  const Bytes first_write = ReadBytes(save);
  image.WriteByte(2, static_cast<int32_t>(FirstAttribute()));
  const Outcome written = session.Write();
  EXPECT_TRUE(written.Ok()) << written.Text;
  const std::string folder = home.FolderFor(fs::canonical(save));
  EXPECT_EQ(written.Text,
            std::string(WrittenText) + "\n" + SubstituteArg(NotKeptDiskFullText, folder));
  EXPECT_EQ(ReadBytes(backup), first_write);
  EXPECT_EQ(ReadBytes(save)[FirstAttribute()], 2);
  const ListResult list = SaveHistory(save).List();
  ASSERT_TRUE(list.Ok()) << list.Text;
  ASSERT_EQ(list.Generations.size(), 1u);
  EXPECT_EQ(SaveHistory(save).Read(1).Bytes, original);
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"KOUKAI2.BAK", "KOUKAI2.DAT"}));
}

// A player who may write the save but not the folder it lies in: no backup and no new file can
// be made there, so velstora-cli writes the save itself, once the history holds it as it was.
// Without the history, nothing is written, --no-backup or not.
TEST(SessionHistoryPlainUser, ASaveInAFolderThePlayerMayNotWriteIsWrittenInPlace) {
  const bool as_root = ::geteuid() == 0;
  if (as_root && !HaveProgram("setpriv")) GTEST_SKIP() << "setpriv is needed to drop root";
  TempDir dir;
  fs::permissions(dir.path(), static_cast<fs::perms>(0755));
  const std::string cli = as_root ? CopyForAnyUser(dir.path(), VELSTORA_CLI) : VELSTORA_CLI;
  const std::string saves = dir / "saves";
  const std::string data = dir / "data";
  const std::string config = dir / "config";
  for (const auto& folder : {saves, data, config}) fs::create_directory(folder);
  const std::string save = saves + "/KOUKAI2.DAT";
  const Bytes original = PatternBytes(SaveSize, 1);
  WriteBytes(save, original);
  ASSERT_EQ(::chmod(save.c_str(), 0644), 0);
  if (as_root) {
    // The player's own save, data and settings; the folder of the save is root's.
    for (const auto& name : {save, data, config})
      ASSERT_EQ(::chown(name.c_str(), Nobody, Nobody), 0);
    ASSERT_EQ(::chmod(saves.c_str(), 0755), 0);
  } else {
    ASSERT_EQ(::chmod(saves.c_str(), 0555), 0);
  }
  const auto run = [&](const std::string& data_home, bool no_backup) {
    std::vector<std::string> argv = as_root ? AsUser(Nobody, Nobody) : std::vector<std::string>{};
    argv.insert(argv.end(), {cli, "set", save, "--slot", "1", "--character", "1", "統制率=9"});
    if (no_backup) argv.push_back("--no-backup");
    const auto result = RunProgram(
        argv, {"XDG_DATA_HOME=" + data_home, "XDG_CONFIG_HOME=" + config, "LC_ALL=C.UTF-8"});
    EXPECT_TRUE(result.started && !result.timed_out) << result.output;
    return result;
  };
  struct stat before {};
  ASSERT_EQ(::stat(save.c_str(), &before), 0);

  // A file where the data folder should be: no history.
  const std::string no_data = dir / "not-a-folder";
  WriteBytes(no_data, {});
  for (const bool no_backup : {false, true}) {
    SCOPED_TRACE(no_backup);
    const auto refused = run(no_data, no_backup);
    EXPECT_EQ(refused.status, 3) << refused.output;
    EXPECT_EQ(ReadBytes(save), original);
  }

  const auto written = run(data, false);
  EXPECT_EQ(written.status, 0) << written.output;
  EXPECT_EQ(written.output, std::string(WrittenText) + "\n" +
                                SubstituteArg(BackUpNotMadeText, saves + "/KOUKAI2.BAK") +
                                SubstituteArg(KeptInHistoryText, "1") + "\n");
  Bytes expected = original;
  expected[FirstAttribute()] = 9;
  EXPECT_EQ(ReadBytes(save), expected);
  struct stat after {};
  ASSERT_EQ(::stat(save.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the save itself was written";
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(Entries(saves), std::vector<std::string>{"KOUKAI2.DAT"});
  std::vector<Bytes> generations;
  for (const auto& entry : fs::recursive_directory_iterator(data))
    if (entry.path().extension() == ".gen") generations.push_back(ReadBytes(entry.path()));
  EXPECT_EQ(generations, std::vector<Bytes>{original});
}

}  // namespace
}  // namespace velstora
