// Links planted at the backup's name by someone who may write the save's folder: the backup
// replaces the name with a regular file and never writes, creates or empties what a link names,
// whoever saves.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "tests/durability/process.h"
#include "tests/support/tempdir.h"

namespace {

using velstora::testing::AsUser;
using velstora::testing::CopyForAnyUser;
using velstora::testing::HaveProgram;
using velstora::testing::PatternBytes;
using velstora::testing::ReadBytes;
using velstora::testing::RunProgram;
using velstora::testing::TempDir;
using velstora::testing::WriteBytes;
namespace fs = std::filesystem;

// A bare number is enough for chown, with no account behind it; it differs from both victims' ids,
// 0 and 64202.
constexpr uid_t Attacker = 64201;
constexpr std::size_t Size = 8192;
// The seeds differ so that the checks can tell the old save from the new one.
constexpr unsigned OldSeed = 1, NewSeed = 2;

enum class Plant { Link, DanglingLink, HardLink };

struct Attack {
  const char* what;
  Plant plant;
};

struct Victim {
  const char* what;
  // Doubles as the group id in the chown calls below.
  uid_t uid;  // 0: root
};

// GoogleTest finds these by argument lookup and prints the name instead of raw bytes when a case
// fails.
void PrintTo(const Attack& a, std::ostream* os) {
  *os << a.what;
}
void PrintTo(const Victim& v, std::ostream* os) {
  *os << v.what;
}

class PlantedAtTheBackUp : public ::testing::TestWithParam<std::tuple<Attack, Victim, bool>> {};

TEST_P(PlantedAtTheBackUp, WhatTheLinkNamesIsUntouchedAndTheBackUpIsARegularCopy) {
  const auto& [attack, victim, named] = GetParam();
  // Giving files to other users takes root, and setpriv starts the helper as the plain user.
  if (::geteuid() != 0 || !HaveProgram("setpriv"))
    GTEST_SKIP() << "needs root and setpriv to play two users";
  TempDir dir;
  // Others may pass through to the helper, the home and the shared folder, but not list this one.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0711), 0);
  const std::string helper = CopyForAnyUser(dir.path(), VELSTORA_SAVE_HELPER);

  // The victim's own file, somewhere else.
  fs::create_directory(dir / "home");
  ASSERT_EQ(::chown((dir / "home").c_str(), victim.uid, victim.uid), 0);
  // Nothing creates the absent file, so a link to it dangles, and its later presence would mean
  // the link was followed.
  const std::string notes = dir / "home/notes", absent = dir / "home/absent";
  const std::vector<unsigned char> notes_bytes = {'m', 'i', 'n', 'e'};
  WriteBytes(notes, notes_bytes);
  ASSERT_EQ(::chown(notes.c_str(), victim.uid, victim.uid), 0);

  // The save in a folder that the attacker owns and anybody may write.
  const std::string shared = dir / "shared";
  fs::create_directory(shared);
  ASSERT_EQ(::chown(shared.c_str(), Attacker, Attacker), 0);
  // Set by chmod because the umask would trim a creation mode. Without the sticky bit, the plain
  // user can replace a name that belongs to someone else.
  ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
  const std::string save = shared + "/KOUKAI2.DAT", bak = shared + "/KOUKAI2.BAK";
  WriteBytes(save, PatternBytes(Size, OldSeed));
  ASSERT_EQ(::chown(save.c_str(), victim.uid, victim.uid), 0);

  switch (attack.plant) {
    case Plant::Link:
      fs::create_symlink(notes, bak);
      break;
    case Plant::DanglingLink:
      fs::create_symlink(absent, bak);
      break;
    case Plant::HardLink:
      // Both names now share one inode, so writing into the backup in place would change the notes
      // too.
      fs::create_hard_link(notes, bak);
      break;
  }
  // A hard link is only a name: the file stays the victim's.
  if (attack.plant != Plant::HardLink) {
    // Changes the link itself; chown would follow it to the notes, or fail on the dangling one.
    ASSERT_EQ(::lchown(bak.c_str(), Attacker, Attacker), 0);
  }

  std::vector<std::string> argv;
  if (victim.uid != 0) argv = AsUser(victim.uid, victim.uid);
  // For the plain user this gives the AsUser prefix, then helper, save, 8192, 2, backup and
  // perhaps named.
  for (const auto& word : {helper, save, std::to_string(Size), std::to_string(NewSeed)})
    argv.push_back(word);
  argv.emplace_back("backup");
  if (named) argv.emplace_back("named");
  const auto run = RunProgram(argv);
  ASSERT_TRUE(run.started && !run.timed_out) << run.output;
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, "");

  EXPECT_EQ(ReadBytes(notes), notes_bytes);
  // Looks at the name itself, so even a dangling link left here would count.
  EXPECT_FALSE(fs::exists(fs::symlink_status(absent)));
  // Without symlink_status, a surviving link to the notes would pass as a regular file.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(bak)));
  EXPECT_EQ(ReadBytes(bak), PatternBytes(Size, OldSeed));
  EXPECT_EQ(ReadBytes(save), PatternBytes(Size, NewSeed));
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(shared)) names.push_back(e.path().filename());
  // Directory order is unspecified; the exact list also shows that no temporary file stayed
  // behind.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"KOUKAI2.BAK", "KOUKAI2.DAT"}));
}

// Three plants, two victims and both flag values make 12 cases.
INSTANTIATE_TEST_SUITE_P(
    Attacks, PlantedAtTheBackUp,
    ::testing::Combine(::testing::Values(Attack{"LinkToTheVictimsFile", Plant::Link},
                                         Attack{"LinkToAFileNotThereYet", Plant::DanglingLink},
                                         Attack{"HardLinkToTheVictimsFile", Plant::HardLink}),
                       ::testing::Values(Victim{"Root", 0}, Victim{"PlainUser", 64202}),
                       ::testing::Bool()),
    [](const auto& info) {
      // Gives names such as LinkToAFileNotThereYet_Root_Named; GoogleTest wants them unique,
      // without spaces or dashes.
      return std::string(std::get<0>(info.param).what) + "_" + std::get<1>(info.param).what +
             (std::get<2>(info.param) ? "_Named" : "_Unnamed");
    });

}  // namespace
