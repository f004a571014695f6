#include "core/history.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "core/messages.h"
#include "settings/registry.h"
#include "tests/support/datahome.h"
#include "tests/support/system.h"
#include "tests/support/tempdir.h"

namespace velstora {
namespace {

using testing::Entries;
using testing::Feature;
using testing::PatternBytes;
using testing::PrivateDataHome;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;
using Bytes = std::vector<unsigned char>;
namespace fs = std::filesystem;

constexpr std::size_t Size = 4096 + 300;

std::vector<std::int64_t> Numbers(const ListResult& list) {
  std::vector<std::int64_t> numbers;
  for (const auto& g : list.Generations) numbers.push_back(g.Number);
  return numbers;
}

std::string Real(const std::string& name) {
  return testing::Utf8(fs::weakly_canonical(testing::Path(name)));
}

unsigned ModeOf(const std::string& path) {
  return static_cast<unsigned>(fs::symlink_status(testing::Path(path)).permissions());
}

class History : public ::testing::Test {
 protected:
  // Keeps content seed as it would be kept before a write: modified at second seed.
  KeepResult KeepSeed(const SaveHistory& history, unsigned seed) const {
    const Bytes bytes = PatternBytes(Size, seed);
    return history.Keep(bytes.data(), bytes.size(), {1700000000 + seed, 200});
  }
  // The generation files of the save's history folder.
  std::vector<std::string> GenerationFiles() const {
    std::vector<std::string> names;
    for (const auto& name : Entries(home.FolderFor(Real(save))))
      if (name.ends_with(".gen")) names.push_back(name);
    return names;
  }

  PrivateDataHome home;
  TempDir dir;
  const std::string save = dir / "KOUKAI2.DAT";
  void SetUp() override { WriteBytes(save, PatternBytes(Size, 99)); }
};

TEST_F(History, KeepsEachContentAsTheNextGenerationAndListsThemNewestFirst) {
  SaveHistory history(save);
  EXPECT_TRUE(history.List().Ok());
  EXPECT_TRUE(history.List().Generations.empty());
  EXPECT_FALSE(fs::exists(home.App())) << "listing makes nothing";

  for (unsigned seed : {1u, 2u, 3u}) {
    const KeepResult kept = KeepSeed(history, seed);
    ASSERT_TRUE(kept.Ok()) << kept.Text;
    EXPECT_EQ(kept.Number, seed);
    EXPECT_TRUE(kept.Stored);
    // Shown to the player as the system writes paths (backslashes on Windows).
    EXPECT_EQ(testing::Utf8(testing::Path(kept.Path).make_preferred()), kept.Path);
    EXPECT_EQ(ReadBytes(kept.Path), PatternBytes(Size, seed));
  }
  const ListResult list = history.List();
  ASSERT_TRUE(list.Ok()) << list.Text;
  EXPECT_EQ(Numbers(list), (std::vector<std::int64_t>{3, 2, 1}));
  for (const auto& g : list.Generations) {
    EXPECT_EQ(g.Size, static_cast<std::int64_t>(Size));
    EXPECT_EQ(g.Original, g.Number == 1);
    EXPECT_EQ(g.Modified, (FileTime{1700000000 + g.Number, 200}));
    const ReadResult read = history.Read(g.Number);
    ASSERT_TRUE(read.Ok()) << read.Text;
    EXPECT_EQ(read.Bytes, PatternBytes(Size, static_cast<unsigned>(g.Number)));
    EXPECT_EQ(read.Info.Original, g.Original);
  }
  EXPECT_EQ(history.Original().Bytes, PatternBytes(Size, 1));

  // The folder says whose it is, in plain text; the save itself is never touched.
  const std::string folder = home.FolderFor(Real(save));
  const Bytes path = ReadBytes(folder + "/path.txt");
  EXPECT_EQ(std::string(path.begin(), path.end()), Real(save) + "\n");
  EXPECT_EQ(ReadBytes(save), PatternBytes(Size, 99));
}

TEST_F(History, KeepCurrentKeepsTheFileAsItIsOnDiskWithItsTime) {
  // To 100 ns, which every file system here keeps.
  ASSERT_TRUE(testing::SetModifiedTime(save, 1600000000, 123456700));
  SaveHistory history(save);
  const KeepResult kept = history.KeepCurrent();
  ASSERT_TRUE(kept.Ok()) << kept.Text;
  const ReadResult read = history.Read(kept.Number);
  EXPECT_EQ(read.Bytes, PatternBytes(Size, 99));
  EXPECT_EQ(read.Info.Modified, (FileTime{1600000000, 123456700}));

  fs::remove(save);
  const KeepResult gone = history.KeepCurrent();
  EXPECT_EQ(gone.Why, HistoryCause::SaveUnreadable);
  EXPECT_EQ(gone.Text, SubstituteArg(SaveUnreadableText, save));
  // A save deleted since still has its history, to be brought back from.
  EXPECT_EQ(Numbers(history.List()), (std::vector<std::int64_t>{1}));
}

// Content already kept, by any generation, is not stored again: Keep names the one that holds it.
TEST_F(History, ContentAlreadyKeptIsNotStoredTwice) {
  SaveHistory history(save);
  struct Case {
    unsigned seed;
    std::int64_t number;
    bool stored;
  };
  for (const Case& c : std::vector<Case>{
           {1, 1, true}, {1, 1, false}, {2, 2, true}, {1, 1, false}, {3, 3, true}, {2, 2, false}}) {
    const KeepResult kept = KeepSeed(history, c.seed);
    ASSERT_TRUE(kept.Ok()) << kept.Text;
    EXPECT_EQ(kept.Number, c.number) << c.seed;
    EXPECT_EQ(kept.Stored, c.stored) << c.seed;
  }
  EXPECT_EQ(GenerationFiles().size(), 3u);
  // Same length and the same hash in the name, other bytes: a new generation, not a match.
  const std::string folder = home.FolderFor(Real(save));
  const std::string third = PrivateDataHome::In(folder, GenerationFiles()[2]);
  WriteBytes(third, PatternBytes(Size, 4));
  const KeepResult kept = KeepSeed(history, 3);
  EXPECT_TRUE(kept.Stored);
  EXPECT_EQ(kept.Number, 4);
}

// The oldest generation stays; of the others the newest few, whose numbers never change.
TEST_F(History, PruningKeepsTheOriginalAndTheNewestWithTheirNumbers) {
  struct Case {
    std::optional<int32_t> keep;
    std::size_t newest;  // how many besides the original remain
  };
  for (const Case& c : std::vector<Case>{{1, 1}, {3, 3}, {std::nullopt, 20}, {0, 1}, {-5, 1}}) {
    SCOPED_TRACE(c.keep ? *c.keep : -999);
    PrivateDataHome fresh;
    SaveHistory history(save);
    history.Generations = c.keep;
    for (unsigned seed = 1; seed <= 25; ++seed) ASSERT_TRUE(KeepSeed(history, seed).Ok());
    std::vector<std::int64_t> expected;
    for (std::int64_t n = 25; n > static_cast<std::int64_t>(25 - c.newest); --n)
      expected.push_back(n);
    expected.push_back(1);
    const ListResult list = history.List();
    EXPECT_EQ(Numbers(list), expected);
    EXPECT_TRUE(list.Generations.back().Original);
    EXPECT_EQ(history.Original().Bytes, PatternBytes(Size, 1));
    // The next keeps number on from the newest, and content pruned counts as new again.
    const KeepResult again = KeepSeed(history, 2);
    EXPECT_EQ(again.Number, 26);
    EXPECT_EQ(history.Read(again.Number).Bytes, PatternBytes(Size, 2));
  }
}

// How many are kept is a setting of the settings store; what cannot be read there is 20.
TEST_F(History, TheNumberKeptComesFromTheSettingsStore) {
  struct Case {
    const char* name;
    std::optional<int32_t> dword;
    std::optional<std::string> text;
    int32_t expected;
  };
  // A DWORD has no sign: its largest values ask for the most generations, never the fewest.
  for (const Case& c :
       std::vector<Case>{{"none", std::nullopt, std::nullopt, 20},
                         {"five", 5, std::nullopt, 5},
                         {"zero", 0, std::nullopt, 0},
                         {"text", std::nullopt, "7", 20},
                         {"ffffffff", -1, std::nullopt, MaxGenerations},
                         {"80000000", INT32_MIN, std::nullopt, MaxGenerations},
                         {"7fffffff", INT32_MAX, std::nullopt, MaxGenerations},
                         {"the most", MaxGenerations, std::nullopt, MaxGenerations}}) {
    SCOPED_TRACE(c.name);
    PrivateDataHome fresh;
    if (c.dword || c.text) {
      standin::TRegistry registry;
      registry.RootKey = standin::HKEY_LOCAL_MACHINE;
      ASSERT_TRUE(registry.OpenKey(HistoryKey, true));
      if (c.dword) registry.WriteInteger(GenerationsValue, *c.dword);
      if (c.text) registry.WriteString(GenerationsValue, *c.text);
    }
    EXPECT_EQ(GenerationsSetting(), c.expected);
  }
  PrivateDataHome fresh;
  {
    standin::TRegistry registry;
    registry.RootKey = standin::HKEY_LOCAL_MACHINE;
    ASSERT_TRUE(registry.OpenKey(HistoryKey, true));
    registry.WriteInteger(GenerationsValue, 2);
  }
  SaveHistory history(save);
  for (unsigned seed = 1; seed <= 6; ++seed) ASSERT_TRUE(KeepSeed(history, seed).Ok());
  EXPECT_EQ(Numbers(history.List()), (std::vector<std::int64_t>{6, 5, 1}));
  {
    standin::TRegistry registry;
    registry.RootKey = standin::HKEY_LOCAL_MACHINE;
    ASSERT_TRUE(registry.OpenKey(HistoryKey, true));
    registry.WriteInteger(GenerationsValue, -1);
  }
  for (unsigned seed = 7; seed <= 9; ++seed) ASSERT_TRUE(KeepSeed(history, seed).Ok());
  EXPECT_EQ(Numbers(history.List()), (std::vector<std::int64_t>{9, 8, 7, 6, 5, 1}));
}

// A content the save holds again counts from then: it outlives the ones held between, and keeps
// its number.
TEST_F(History, PruningCountsAContentFromWhenTheSaveLastHeldIt) {
  SaveHistory history(save);
  history.Generations = 2;
  for (unsigned seed : {1u, 2u, 3u, 4u}) ASSERT_TRUE(KeepSeed(history, seed).Ok());
  ASSERT_EQ(Numbers(history.List()), (std::vector<std::int64_t>{4, 3, 1}));
  // Written back to what generation 3 holds, then written again.
  const KeepResult again = KeepSeed(history, 3);
  ASSERT_TRUE(again.Ok()) << again.Text;
  EXPECT_EQ(again.Number, 3);
  EXPECT_FALSE(again.Stored);
  EXPECT_EQ(ReadBytes(again.Path), PatternBytes(Size, 3));
  ASSERT_TRUE(KeepSeed(history, 5).Ok());
  EXPECT_EQ(Numbers(history.List()), (std::vector<std::int64_t>{5, 3, 1}));
  EXPECT_EQ(history.Read(3).Bytes, PatternBytes(Size, 3));
  // Content 3 was held before 5, so 5 outlives it; the original outlives them all.
  ASSERT_TRUE(KeepSeed(history, 6).Ok());
  EXPECT_EQ(Numbers(history.List()), (std::vector<std::int64_t>{6, 5, 1}));
  ASSERT_TRUE(KeepSeed(history, 1).Ok());
  ASSERT_TRUE(KeepSeed(history, 7).Ok());
  EXPECT_EQ(Numbers(history.List()), (std::vector<std::int64_t>{7, 6, 1}));
  EXPECT_EQ(GenerationFiles().size(), 3u);

  // A keep stopped between the new name and the removal of the old leaves both: the generation
  // is listed once, and the next keep takes the older name away.
  const std::string folder = home.FolderFor(Real(save));
  std::string older = GenerationFiles()[1];  // generation 6's
  ASSERT_TRUE(older.starts_with("000006-")) << older;
  const std::string held_again = older.substr(0, 7 + 16) + "-99.gen";  // number, hash, held
  fs::copy_file(testing::Path(folder + "/" + older), testing::Path(folder + "/" + held_again));
  EXPECT_EQ(Numbers(history.List()), (std::vector<std::int64_t>{7, 6, 1}));
  ASSERT_TRUE(KeepSeed(history, 7).Ok());
  EXPECT_FALSE(fs::exists(folder + "/" + older));
  EXPECT_EQ(history.Read(6).Bytes, PatternBytes(Size, 6));
}

// One history per file: two saves of one name in two folders never mix; every name of one file
// (a link, a relative name, "..") leads to its history. A folder's name in Japanese is kept as
// it is written.
TEST_F(History, OneHistoryPerRealPath) {
  fs::create_directories(dir.path() / testing::Path("別のゲーム/sub"));
  const std::string other = dir / "別のゲーム/KOUKAI2.DAT";
  WriteBytes(other, PatternBytes(Size, 50));
  const bool links = !testing::Lacks(Feature::SymbolicLinks);
  const std::string link = dir / "link.DAT";
  if (links) fs::create_symlink(save, link);

  ASSERT_TRUE(KeepSeed(SaveHistory(save), 1).Ok());
  ASSERT_TRUE(KeepSeed(SaveHistory(other), 2).Ok());
  // Without links, the save under another spelling of its path stands in for one.
  ASSERT_TRUE(KeepSeed(SaveHistory(links ? link : dir / "別のゲーム/../KOUKAI2.DAT"), 3).Ok());
  ASSERT_TRUE(KeepSeed(SaveHistory(dir / "別のゲーム/sub/../../KOUKAI2.DAT"), 4).Ok());
  const auto cwd = fs::current_path();
  fs::current_path(dir.path());
  const ListResult relative = SaveHistory("KOUKAI2.DAT").List();
  fs::current_path(cwd);

  EXPECT_EQ(Numbers(relative), (std::vector<std::int64_t>{3, 2, 1}));
  EXPECT_EQ(SaveHistory(save).Read(2).Bytes, PatternBytes(Size, 3));
  EXPECT_EQ(Numbers(SaveHistory(other).List()), (std::vector<std::int64_t>{1}));
  EXPECT_EQ(SaveHistory(other).Read(1).Bytes, PatternBytes(Size, 2));
  const Bytes path = ReadBytes(home.FolderFor(Real(other)) + "/path.txt");
  EXPECT_EQ(std::string(path.begin(), path.end()), Real(other) + "\n");
  EXPECT_EQ(Entries(home.App()).size(), 2u);
}

// A folder of the save's key that names another file is another save's history: it is left as
// it is and the next key is taken. A folder left unnamed by a kill is taken while it is empty.
TEST_F(History, AFolderOfAnotherPathIsPassedOverAndAnEmptyUnnamedOneTaken) {
  const std::string first = home.FolderFor(Real(save));
  fs::create_directories(first);
  WriteBytes(first + "/path.txt", Bytes{'/', 'x', '\n'});
  WriteBytes(first + "/000001-0000000000000000.gen", Bytes{1, 2, 3});

  SaveHistory history(save);
  ASSERT_TRUE(KeepSeed(history, 1).Ok());
  EXPECT_EQ(Entries(first), (std::vector<std::string>{"000001-0000000000000000.gen", "path.txt"}));
  const Bytes path = ReadBytes(first + "-2/path.txt");
  EXPECT_EQ(std::string(path.begin(), path.end()), Real(save) + "\n");
  EXPECT_EQ(history.Read(1).Bytes, PatternBytes(Size, 1));

  const std::string unnamed = home.FolderFor(Real(dir / "B.DAT"));
  fs::create_directories(unnamed);
  ASSERT_TRUE(KeepSeed(SaveHistory(dir / "B.DAT"), 7).Ok());
  EXPECT_EQ(SaveHistory(dir / "B.DAT").Read(1).Bytes, PatternBytes(Size, 7));
}

// What cannot be read is said, with the cause; nothing is made up in its place.
TEST_F(History, WhatCannotBeReadIsReportedWithItsCause) {
  SaveHistory history(save);
  EXPECT_EQ(history.Read(1).Why, HistoryCause::NoSuchGeneration);
  EXPECT_EQ(history.Original().Why, HistoryCause::NoSuchGeneration);
  EXPECT_EQ(history.Original().Text, SubstituteArg(NoHistoryText, save));
  ASSERT_TRUE(KeepSeed(history, 1).Ok());
  ASSERT_TRUE(KeepSeed(history, 2).Ok());
  const ReadResult missing = history.Read(7);
  EXPECT_EQ(missing.Why, HistoryCause::NoSuchGeneration);
  EXPECT_EQ(missing.Text, SubstituteArg(NoSuchGenerationText, "7"));

  // A generation whose bytes changed since it was kept.
  const std::string folder = home.FolderFor(Real(save));
  const std::string second = PrivateDataHome::In(folder, GenerationFiles()[1]);
  Bytes damaged = PatternBytes(Size, 2);
  damaged[100] ^= 1;
  WriteBytes(second, damaged);
  const ReadResult read = history.Read(2);
  EXPECT_EQ(read.Why, HistoryCause::Damaged);
  EXPECT_EQ(read.Text, SubstituteArg(GenerationDamagedText, second));
  EXPECT_TRUE(read.Bytes.empty());
  EXPECT_TRUE(history.Read(1).Ok());

  // A folder that holds generations but no longer says whose they are.
  fs::remove(folder + "/path.txt");
  for (const HistoryStatus& status :
       {HistoryStatus(history.List()), HistoryStatus(KeepSeed(history, 3))}) {
    EXPECT_EQ(status.Why, HistoryCause::Unreadable);
    EXPECT_EQ(status.Text, SubstituteArg(FolderUnreadableText, folder));
  }
  EXPECT_EQ(GenerationFiles().size(), 2u);
}

TEST_F(History, NoDataFolderIsSaid) {
  VELSTORA_SKIP_WITHOUT(Feature::NoDataFolder);
  testing::SetVariable("XDG_DATA_HOME", std::nullopt);
  testing::SetVariable("HOME", std::nullopt);
  const KeepResult kept = KeepSeed(SaveHistory(save), 1);
  EXPECT_EQ(kept.Why, HistoryCause::NoDataFolder);
  EXPECT_EQ(kept.Text, NoDataFolderText);
  // A relative XDG_DATA_HOME is no data folder; HOME then tells.
  testing::SetVariable("XDG_DATA_HOME", "relative/data");
  testing::SetVariable("HOME", home.Dir() / "home");
  ASSERT_TRUE(KeepSeed(SaveHistory(save), 1).Ok());
  EXPECT_TRUE(fs::is_directory(home.Dir() / "home/.local/share/velstora"));
  EXPECT_FALSE(fs::exists("relative"));
}

TEST_F(History, FoldersAreTheUsersAloneAndGenerationsToo) {
  VELSTORA_SKIP_WITHOUT(Feature::ModeBits);
  for (const mode_t mask : {mode_t{0}, mode_t{022}, mode_t{077}}) {
    SCOPED_TRACE(mask);
    PrivateDataHome fresh;
    const mode_t old = ::umask(mask);
    const KeepResult kept = KeepSeed(SaveHistory(save), 1);
    ::umask(old);
    ASSERT_TRUE(kept.Ok()) << kept.Text;
    const std::string folder = fresh.FolderFor(Real(save));
    EXPECT_EQ(ModeOf(fresh.Data()), 0700u);
    EXPECT_EQ(ModeOf(fresh.App()), 0700u);
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_EQ(ModeOf(folder + "/path.txt"), 0600u);
    for (const auto& name : Entries(folder)) EXPECT_EQ(ModeOf(folder + "/" + name), 0600u);
  }
  // A folder of ours that is open to others is closed again.
  ASSERT_TRUE(KeepSeed(SaveHistory(save), 1).Ok());
  for (const std::string& folder : {home.App(), home.FolderFor(Real(save))})
    fs::permissions(folder, fs::perms::all);
  ASSERT_TRUE(KeepSeed(SaveHistory(save), 2).Ok());
  EXPECT_EQ(ModeOf(home.App()), 0700u);
  EXPECT_EQ(ModeOf(home.FolderFor(Real(save))), 0700u);
}

}  // namespace
}  // namespace velstora
