// Links and folders planted in the data folder, another user's folders, a history that cannot be
// read: the history never writes through a link, never reads a generation through one, and says
// what it cannot use instead of going on without it.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "base/exceptions.h"
#include "core/history.h"
#include "core/messages.h"
#include "platform/fileops.h"
#include "platform/fileops_testhelper.h"
#include "tests/support/datahome.h"
#include "tests/support/tempdir.h"
#include "tests/support/unprivileged.h"

namespace velstora {
namespace {

using testing::AsUnprivileged;
using testing::Entries;
using testing::PatternBytes;
using testing::PrivateDataHome;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;
using Bytes = std::vector<unsigned char>;
namespace fs = std::filesystem;

constexpr std::size_t Size = 5000;
constexpr uid_t OtherUser = 64201;

std::string Hex(std::uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

class HistoryAttacks : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteBytes(save, PatternBytes(Size, 9));
    fs::create_directories(elsewhere);
    WriteBytes(victim, PatternBytes(77, 3));
  }
  KeepResult KeepSeed(unsigned seed) const {
    const auto bytes = PatternBytes(Size, seed);
    return SaveHistory(save).Keep(bytes.data(), bytes.size(), {1700000000, 0});
  }
  std::string Real() const { return fs::weakly_canonical(save); }
  std::string Folder() const { return home.FolderFor(Real()); }
  // Nothing of the victim's changed, and nothing was put beside it.
  void ExpectVictimUntouched() const {
    EXPECT_EQ(ReadBytes(victim), PatternBytes(77, 3));
    EXPECT_EQ(Entries(elsewhere), std::vector<std::string>{"victim"});
  }

  PrivateDataHome home;
  TempDir dir;
  const std::string save = dir / "KOUKAI2.DAT";
  const std::string elsewhere = dir / "elsewhere";
  const std::string victim = dir / "elsewhere/victim";
};

// A link or a file where a folder of the history belongs is refused, by Keep and by List alike.
TEST_F(HistoryAttacks, ALinkOrAFileInPlaceOfAFolderIsRefused) {
  struct Case {
    const char* name;
    std::function<std::string()> plant;  // returns the refused folder
  };
  const std::vector<Case> cases = {
      {"app folder a link",
       [this] {
         fs::create_directories(home.Data());
         fs::create_directory_symlink(elsewhere, home.App());
         return home.App();
       }},
      {"app folder a file",
       [this] {
         fs::create_directories(home.Data());
         WriteBytes(home.App(), Bytes{1});
         return home.App();
       }},
      {"save's folder a link to one that names the save",
       [this] {
         fs::create_directories(home.App());
         const std::string text = Real() + "\n";
         WriteBytes(elsewhere + "/path.txt", Bytes(text.begin(), text.end()));
         fs::create_directory_symlink(elsewhere, Folder());
         fs::remove(elsewhere + "/path.txt");
         return Folder();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(home.Data());
    const std::string refused = c.plant();
    const std::string text = SubstituteArg(FolderRefusedText, refused);
    const KeepResult kept = KeepSeed(1);
    EXPECT_EQ(kept.Why, HistoryCause::FolderRefused);
    EXPECT_EQ(kept.Text, text);
    const ListResult list = SaveHistory(save).List();
    EXPECT_EQ(list.Why, HistoryCause::FolderRefused);
    EXPECT_EQ(list.Text, text);
    ExpectVictimUntouched();
  }
}

// path.txt a link to a file that names the save: not read through, so the folder is not taken.
TEST_F(HistoryAttacks, ALinkedPathFileIsNotTakenForTheSavesName) {
  const std::string text = Real() + "\n";
  WriteBytes(victim, Bytes(text.begin(), text.end()));
  fs::create_directories(Folder());
  fs::create_symlink(victim, Folder() + "/path.txt");
  const KeepResult kept = KeepSeed(1);
  EXPECT_EQ(kept.Why, HistoryCause::Unreadable);
  EXPECT_EQ(kept.Text, SubstituteArg(FolderUnreadableText, Folder()));
  EXPECT_EQ(Entries(Folder()), std::vector<std::string>{"path.txt"});
  EXPECT_EQ(ReadBytes(victim), Bytes(text.begin(), text.end()));
}

// A link planted under the name the next generation takes is never written through: the number
// is passed over, the link is no generation, and the victim keeps its bytes.
TEST_F(HistoryAttacks, ALinkAtTheNextGenerationsNameIsPassedOver) {
  ASSERT_TRUE(KeepSeed(1).Ok());
  const auto second = PatternBytes(Size, 2);
  const std::string planted =
      Folder() + "/000002-" + Hex(HistoryHash(second.data(), second.size())) + ".gen";
  fs::create_symlink(victim, planted);
  const KeepResult kept = KeepSeed(2);
  ASSERT_TRUE(kept.Ok()) << kept.Text;
  EXPECT_EQ(kept.Number, 3);
  EXPECT_TRUE(kept.Stored);
  ExpectVictimUntouched();
  const SaveHistory history(save);
  const ListResult list = history.List();
  ASSERT_EQ(list.Generations.size(), 2u);
  EXPECT_EQ(list.Generations[0].Number, 3);
  EXPECT_EQ(list.Generations[1].Number, 1);
  EXPECT_EQ(history.Read(2).Why, HistoryCause::NoSuchGeneration);
  EXPECT_EQ(history.Read(3).Bytes, second);
}

// A temporary name left behind, as a link: the next keep under a temporary name (where the file
// system has no unnamed files) takes the link away, never its target.
TEST_F(HistoryAttacks, AStaleTemporaryLinkGoesAndItsTargetStays) {
  ForceNamedTemporaryFiles(true);
  ASSERT_TRUE(KeepSeed(1).Ok());
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
  const std::string stale = Folder() + "/.1-0.gen.velstora-" + std::to_string(gone) + "-0-0.tmp";
  fs::create_symlink(victim, stale);
  ASSERT_TRUE(KeepSeed(2).Ok());
  ForceNamedTemporaryFiles(false);
  EXPECT_FALSE(fs::is_symlink(stale));
  ExpectVictimUntouched();
}

// Folders of the history that another user owns could be changed under us: refused.
TEST_F(HistoryAttacks, FoldersOfAnotherUserAreRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a folder to another user needs root";
  for (const bool app : {true, false}) {
    SCOPED_TRACE(app);
    fs::remove_all(home.Data());
    ASSERT_TRUE(KeepSeed(1).Ok());
    const std::string folder = app ? home.App() : Folder();
    ASSERT_EQ(chown(folder.c_str(), OtherUser, OtherUser), 0);
    const KeepResult kept = KeepSeed(2);
    EXPECT_EQ(kept.Why, HistoryCause::FolderRefused);
    EXPECT_EQ(kept.Text, SubstituteArg(FolderRefusedText, folder));
    EXPECT_EQ(SaveHistory(save).List().Why, HistoryCause::FolderRefused);
    ASSERT_EQ(chown(folder.c_str(), 0, 0), 0);
    EXPECT_EQ(SaveHistory(save).List().Generations.size(), 1u);
  }
}

// A history that cannot be read is said to be so, by every operation.
TEST_F(HistoryAttacks, AHistoryThatCannotBeReadIsReported) {
  ASSERT_TRUE(KeepSeed(1).Ok());
  // Only the data folder is closed: the save and the way to the data folder stay open to all.
  for (const auto& open : {dir.path(), home.Dir().path()}) ASSERT_EQ(chmod(open.c_str(), 0711), 0);
  ASSERT_EQ(chmod(home.Data().c_str(), 0), 0);
  const std::string app = home.App();
  {
    AsUnprivileged as_plain_user;
    ASSERT_TRUE(as_plain_user.Active());
    const SaveHistory history(save);
    const ListResult list = history.List();
    EXPECT_EQ(list.Why, HistoryCause::Unreadable);
    EXPECT_EQ(list.Text, SubstituteArg(FolderUnreadableText, app));
    EXPECT_EQ(history.Read(1).Why, HistoryCause::Unreadable);
    EXPECT_EQ(history.Original().Why, HistoryCause::Unreadable);
    const KeepResult kept = KeepSeed(2);
    EXPECT_EQ(kept.Why, HistoryCause::CannotWrite);
    EXPECT_EQ(kept.Text, SubstituteArg(NotKeptNoPermissionText, app));
  }
  ASSERT_EQ(chmod(home.Data().c_str(), 0700), 0);
  EXPECT_EQ(SaveHistory(save).Read(1).Bytes, PatternBytes(Size, 1));
}

}  // namespace
}  // namespace velstora
