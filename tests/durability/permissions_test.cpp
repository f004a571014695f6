// Saves as a plain user, who is bound by permission bits as root is not: a read-only file or
// folder is refused and left as it was, a file's mode survives the save, and symbolic links are
// followed to the file they name, which is replaced while the link stays a link.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "tests/durability/process.h"
#include "tests/support/tempdir.h"

namespace {

using velstora::testing::Entries;
using velstora::testing::HaveProgram;
using velstora::testing::PatternBytes;
using velstora::testing::ReadBytes;
using velstora::testing::RunProgram;
using velstora::testing::RunResult;
using velstora::testing::TempDir;
using velstora::testing::WriteBytes;
namespace fs = std::filesystem;

constexpr uid_t Nobody = 65534;
constexpr std::size_t Size = 4096;
constexpr unsigned OldSeed = 1, NewSeed = 2;

std::string CreateText(const std::string& name) {
  return velstora::SubstituteArg("ﾌｧｲﾙ %s を作成できません", name);
}

mode_t ModeOf(const std::string& name) {
  struct stat st {};
  return ::lstat(name.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// With the unnamed temporary file and with the named one.
class AsPlainUser : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    as_root_ = ::geteuid() == 0;
    if (as_root_ && !HaveProgram("setpriv")) GTEST_SKIP() << "setpriv is needed to drop root";
    helper_ = VELSTORA_SAVE_HELPER;
    if (as_root_) {
      // The plain user may not reach the build tree; a copy in our folder is sure to run.
      fs::permissions(dir_.path(),
                      fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
      helper_ = dir_ / "save_helper";
      fs::copy_file(VELSTORA_SAVE_HELPER, helper_);
      fs::permissions(helper_, static_cast<fs::perms>(0755));
    }
    work_ = dir_ / "work";
    fs::create_directory(work_);
    Own(work_);
  }

  // Gives the file to the plain user who saves, so that only its mode bits stand in the way.
  void Own(const std::string& name) {
    if (as_root_) {
      ASSERT_EQ(::lchown(name.c_str(), Nobody, Nobody), 0) << name;
    }
  }

  void MakeFile(const std::string& name, mode_t mode) {
    WriteBytes(name, PatternBytes(Size, OldSeed));
    Own(name);
    ASSERT_EQ(::chmod(name.c_str(), mode), 0);
  }

  void MakeLink(const std::string& to, const std::string& name) {
    fs::create_symlink(to, name);
    Own(name);
  }

  RunResult Save(const std::string& name) {
    std::vector<std::string> argv = {helper_, name, std::to_string(Size), std::to_string(NewSeed)};
    if (GetParam()) argv.emplace_back("named");
    if (as_root_) {
      const std::string id = std::to_string(Nobody);
      argv.insert(argv.begin(), {"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups"});
    }
    auto run = RunProgram(argv);
    EXPECT_TRUE(run.started && !run.timed_out) << run.output;
    return run;
  }

  std::string In(const std::string& name) const { return work_ + "/" + name; }

  TempDir dir_;
  bool as_root_ = false;
  std::string helper_;
  std::string work_;
};

TEST_P(AsPlainUser, ReadOnlyFileIsRefusedAndLeftAsItWas) {
  const std::string name = In("KOUKAI2.DAT");
  MakeFile(name, 0444);
  const auto run = Save(name);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, CreateText(name));
  EXPECT_EQ(ReadBytes(name), PatternBytes(Size, OldSeed));
  EXPECT_EQ(ModeOf(name), 0444u);
  EXPECT_EQ(Entries(work_), std::vector<std::string>{"KOUKAI2.DAT"});
}

TEST_P(AsPlainUser, ReadOnlyFolderIsRefusedAndLeftAsItWas) {
  const std::string name = In("KOUKAI2.DAT");
  MakeFile(name, 0644);
  ASSERT_EQ(::chmod(work_.c_str(), 0555), 0);
  const auto run = Save(name);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, CreateText(name));
  EXPECT_EQ(ReadBytes(name), PatternBytes(Size, OldSeed));
  EXPECT_EQ(Entries(work_), std::vector<std::string>{"KOUKAI2.DAT"});
}

TEST_P(AsPlainUser, ModeBitsAreKept) {
  for (const mode_t mode : {0600, 0640, 0604}) {
    SCOPED_TRACE(mode);
    const std::string name = In("KOUKAI2.DAT");
    MakeFile(name, mode);
    const auto run = Save(name);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(ReadBytes(name), PatternBytes(Size, NewSeed));
    EXPECT_EQ(ModeOf(name), mode);
    fs::remove(name);
  }
}

TEST_P(AsPlainUser, LinkIsWrittenThroughAndStaysALink) {
  const std::string real = In("real.dat"), name = In("KOUKAI2.DAT");
  MakeFile(real, 0640);
  MakeLink("real.dat", name);
  const auto run = Save(name);
  EXPECT_EQ(run.status, 0) << run.output;
  ASSERT_TRUE(fs::is_symlink(name));
  EXPECT_EQ(fs::read_symlink(name), "real.dat");
  EXPECT_EQ(ReadBytes(real), PatternBytes(Size, NewSeed));
  EXPECT_EQ(ModeOf(real), 0640u);
  EXPECT_EQ(Entries(work_), (std::vector<std::string>{"KOUKAI2.DAT", "real.dat"}));
}

// A link to a file not yet there is a name for that file: saving creates it, as writing
// through the link would, and the link stays.
TEST_P(AsPlainUser, DanglingLinkCreatesTheFileItNames) {
  const std::string name = In("KOUKAI2.DAT");
  MakeLink("created.dat", name);
  const auto run = Save(name);
  EXPECT_EQ(run.status, 0) << run.output;
  ASSERT_TRUE(fs::is_symlink(name));
  EXPECT_EQ(fs::read_symlink(name), "created.dat");
  ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(In("created.dat"))));
  EXPECT_EQ(ReadBytes(In("created.dat")), PatternBytes(Size, NewSeed));
  // A new file gets the usual mode of a created file, not a temporary file's private one.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(ModeOf(In("created.dat")), 0666u & ~mask);
  EXPECT_EQ(Entries(work_), (std::vector<std::string>{"KOUKAI2.DAT", "created.dat"}));
}

TEST_P(AsPlainUser, LinkCycleIsRefused) {
  const std::string name = In("KOUKAI2.DAT");
  MakeLink("other.lnk", name);
  MakeLink("KOUKAI2.DAT", In("other.lnk"));
  const auto run = Save(name);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, CreateText(name));
  EXPECT_EQ(fs::read_symlink(name), "other.lnk");
  EXPECT_EQ(fs::read_symlink(In("other.lnk")), "KOUKAI2.DAT");
  EXPECT_EQ(Entries(work_), (std::vector<std::string>{"KOUKAI2.DAT", "other.lnk"}));
}

INSTANTIATE_TEST_SUITE_P(Temporaries, AsPlainUser, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Named" : "Unnamed"; });

}  // namespace
