/*
 * Checks how a window's bounds, its maximised state and the recent folders pass through a store
 * file in registry text form. The fixture points XDG_CONFIG_HOME at a temporary folder, so a test
 * can write the store by hand before a restore or read its text after a store. Restores run before
 * the window is shown, and are judged by the bounds and by whether Position went from
 * poScreenCenter to poDesigned. Later tests repeat store and restore over several windows, as
 * separate runs would, and then make the store impossible to write.
 */
#include "placement/placement.h"

#include <unistd.h>

#include <gtest/gtest.h>
#include <QApplication>
#include <QScreen>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "placement/lastfolder.h"
#include "settings/registry.h"
#include "tests/support/tempdir.h"
#include "tests/support/unprivileged.h"
#include "widgets/form.h"

namespace velstora {
namespace {

using velstora::testing::ReadBytes;
using velstora::testing::TempDir;
using velstora::testing::WriteBytes;

const std::string Key = "SOFTWARE\\ZEB\\VELSTORA\\UNIT1";
// The same key as the store file spells it, with its root in front. The two must agree, or a
// restore would not find the values a test wrote.
const std::string Section = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEB\\VELSTORA\\UNIT1]\n";

// A window designed as the editor window is: Left 438, Top 321, client 401 x 311.
class Window : public TForm {
 public:
  // The caller picks the position, because a test that starts from poScreenCenter can see whether
  // the restore changed it.
  explicit Window(TPosition position) {
    DesignBounds(438, 321, 401, 311);
    Position = position;
  }
};

// Left comes first here, while the store lists Top first: stored values 100, 200 are expected as
// {200, 100}.
struct Bounds {
  int left, top, width, height;
  bool operator==(const Bounds&) const = default;
};

Bounds BoundsOf(const TForm& window) {
  return {window.Left(), window.Top(), window.Width(), window.Height()};
}

// GoogleTest finds this by argument-dependent lookup and uses it in failure messages, so it has to
// stay in the namespace of Bounds.
void PrintTo(const Bounds& b, std::ostream* os) {
  *os << "{left " << b.left << ", top " << b.top << ", " << b.width << " x " << b.height << "}";
}

class Placement : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    // Made here so that a test can write the store file before the code under test has stored
    // anything.
    std::filesystem::create_directory(dir.path() / "velstora");
  }
  std::string StoreName() const { return dir / "velstora/registry.reg"; }
  // Replaces the whole file with one section. The line break added at the end closes the last
  // value even when the caller's text does not end in one.
  void WriteStore(const std::string& values) const {
    const std::string text = "REGEDIT4\n\n" + Section + values + "\n";
    WriteBytes(StoreName(), {text.begin(), text.end()});
  }
  std::string StoreText() const {
    const auto bytes = ReadBytes(StoreName());
    return {bytes.begin(), bytes.end()};
  }

  TempDir dir;
};

// The values are taken in the order Top, Left, Width, Height, and the first that is missing or no
// dword ends the reading; what was applied before it stays. Position changes only when all four
// were read. In the case with short dwords, Top 14 is 20, left 1E is 30, WIDTH 123 is 291 and
// height 45 is 69, all in hexadecimal, and neither the case of the names nor the missing leading
// zeros matter.
TEST_F(Placement, RestoreAppliesValuesInOrderUntilTheFirstFailure) {
  const Bounds designed{438, 321, 401, 311};
  struct Case {
    const char* what;
    std::optional<std::string> values;  // nullopt: no store file at all
    Bounds expected;
    bool positionSet;
  };
  const Case cases[] = {
      {"no store", std::nullopt, designed, false},
      {"key without values", "", designed, false},
      {"Top and Left only",
       "\"Top\"=dword:00000064\n\"Left\"=dword:000000c8\n",
       {200, 100, 401, 311},
       false},
      {"no Width, but Height",
       "\"Top\"=dword:00000064\n\"Left\"=dword:000000c8\n\"Height\"=dword:00000100\n",
       {200, 100, 401, 311},
       false},
      {"no Top", "\"Left\"=dword:000000c8\n\"Width\"=dword:00000190\n\"Height\"=dword:00000100\n",
       designed, false},
      {"Top a string",
       "\"Top\"=\"100\"\n\"Left\"=dword:000000c8\n\"Width\"=dword:00000190\n"
       "\"Height\"=dword:00000100\n",
       designed, false},
      {"Top binary",
       "\"Top\"=hex:64,00,00,00\n\"Left\"=dword:000000c8\n\"Width\"=dword:00000190\n"
       "\"Height\"=dword:00000100\n",
       designed, false},
      {"names in other case, short dwords",
       "\"TOP\"=dword:14\n\"left\"=dword:0000001E\n\"WIDTH\"=dword:123\n"
       "\"height\"=DWORD:45\n",
       {30, 20, 291, 69},
       true},
      {"Width not a dword: Height is not read",
       "\"Top\"=dword:00000064\n\"Left\"=dword:000000c8\n\"Width\"=hex(4):90,01,00,00\n"
       "\"Height\"=dword:00000100\n",
       {200, 100, 401, 311},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the store of the case before, so that a case with nullopt really runs without a file;
    // removing a missing file is no error.
    std::filesystem::remove(StoreName());
    if (c.values) WriteStore(*c.values);
    Window window(poScreenCenter);
    RestorePlacement(window, Key);
    EXPECT_EQ(BoundsOf(window), c.expected);
    EXPECT_EQ(window.Position, c.positionSet ? poDesigned : poScreenCenter);
  }
}

// Offscreen, the tests have one screen at the origin with no panels (1280 x 1024): the limits
// below are its edges.
TEST_F(Placement, StoredBoundsThatWouldHideTheWindowAreIgnored) {
  const auto screens = QGuiApplication::screens();
  ASSERT_EQ(screens.size(), 1);
  const QRect screen = screens.front()->geometry();
  ASSERT_EQ(screen.topLeft(), QPoint(0, 0));
  ASSERT_EQ(screens.front()->availableGeometry(), screen);
  // Room for the plain cases: a window of 400 x 256 at left 200, top 100 reaches to 600 across and
  // 356 down.
  ASSERT_GE(screen.width(), 600);
  ASSERT_GE(screen.height(), 400);
  const int w = screen.width();
  const int h = screen.height();

  // Size and place are judged apart. A width or height that is not positive or exceeds the screen
  // gives way to the designed one, on its own. The place is then judged with the width that
  // results, and is dropped as a whole when no pixel of the top edge is on the screen; a good size
  // is applied even then, but Position stays as it was.
  struct Case {
    const char* what;
    std::vector<int> values;  // Top, Left, Width, Height, as far as stored
    Bounds expected;
    bool positionSet;
  };
  // At left -399 a width of 400 covers columns -399 to 0, so one pixel shows; at -400 it ends at
  // column -1 and nothing does. With a stored width of 0 the designed 401 counts, and -400 reaches
  // column 0 again. Left at INT_MAX plus a width does not fit an int, so the right edge must not
  // be found by a plain int sum.
  const Case cases[] = {
      {"zero width", {100, 200, 0, 256}, {200, 100, 401, 256}, true},
      {"negative height", {100, 200, 400, -10}, {200, 100, 400, 311}, true},
      {"both zero", {100, 200, 0, 0}, {200, 100, 401, 311}, true},
      {"as wide and high as the screen", {0, 0, w, h}, {0, 0, w, h}, true},
      {"wider than the screen", {0, 0, w + 1, 256}, {0, 0, 401, 256}, true},
      {"higher than the screen", {0, 0, 400, h + 1}, {0, 0, 400, 311}, true},
      {"top edge right of the screen", {100, w, 400, 256}, {438, 321, 400, 256}, false},
      {"last pixel of the top edge on the screen",
       {100, -399, 400, 256},
       {-399, 100, 400, 256},
       true},
      {"top edge just left of the screen", {100, -400, 400, 256}, {438, 321, 400, 256}, false},
      {"judged with the designed width when the stored one is ignored",
       {100, -400, 0, 256},
       {-400, 100, 401, 256},
       true},
      {"top edge above the screen", {-1, 0, 400, 256}, {438, 321, 400, 256}, false},
      {"top edge on the last row", {h - 1, 0, 400, 256}, {0, h - 1, 400, 256}, true},
      {"top edge below the screen", {h, 0, 400, 256}, {438, 321, 400, 256}, false},
      {"far off", {-2000, 200000, 291, 69}, {438, 321, 291, 69}, false},
      {"far off, no size stored", {-2000, 0}, {438, 321, 401, 311}, false},
      {"left at the largest number", {0, INT_MAX, 400, 256}, {438, 321, 400, 256}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    static const char* const Names[] = {"Top", "Left", "Width", "Height"};
    std::string values;
    // A case with fewer than four numbers leaves the later names out of the store altogether.
    for (std::size_t i = 0; i < c.values.size(); ++i) {
      char line[48];
      // The cast writes a negative number as its two's complement, as a dword holds it: -400
      // becomes fffffe70. The longest line takes 24 characters, well within the buffer.
      std::snprintf(line, sizeof line, "\"%s\"=dword:%08x\n", Names[i],
                    static_cast<unsigned>(c.values[i]));
      values += line;
    }
    WriteStore(values);
    Window window(poScreenCenter);
    RestorePlacement(window, Key);
    EXPECT_EQ(BoundsOf(window), c.expected);
    EXPECT_EQ(window.Position, c.positionSet ? poDesigned : poScreenCenter);
  }

  // A window restored from a zero size is still mapped, at its designed size.
  WriteStore("\"Top\"=dword:0\n\"Left\"=dword:0\n\"Width\"=dword:0\n\"Height\"=dword:0\n");
  // Starts from poDesigned, so no centring on show can move the window from the stored Top of 0.
  Window window(poDesigned);
  RestorePlacement(window, Key);
  window.show();
  QApplication::processEvents();
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.size(), QSize(401, 311));  // the designed client area
  EXPECT_EQ(window.Top(), 0);
}

TEST_F(Placement, RestoredWindowOpensWhereItWasAndIsNoLongerCentred) {
  {
    Window window(poScreenCenter);
    RestorePlacement(window, Key);
    window.show();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // On a screen 1280 wide this is (1280 - 401) / 2 = 439, one off the designed 438, so a window
    // that was not centred would fail here.
    EXPECT_EQ(window.Left(), screen.x() + (screen.width() - window.Width()) / 2);
    window.SetLeft(30);
    window.SetTop(40);
    window.SetWidth(300);
    window.SetHeight(200);
    StorePlacement(window, Key);
  }
  // The whole text is compared, so order, digits and any extra value count: 40 is 28, 30 is 1e,
  // 300 is 12c and 200 is c8 in hexadecimal.
  EXPECT_EQ(StoreText(),
            "REGEDIT4\n\n" + Section +
                "\"Top\"=dword:00000028\n\"Left\"=dword:0000001e\n\"Width\"=dword:0000012c\n"
                "\"Height\"=dword:000000c8\n\"Maximized\"=dword:00000000\n\n");
  // Several rounds, because a small shift at each restore and store, such as a frame counted in
  // once, would add up.
  for (int run = 0; run < 3; ++run) {
    Window window(poScreenCenter);
    RestorePlacement(window, Key);
    window.show();
    EXPECT_EQ(BoundsOf(window), (Bounds{30, 40, 300, 200}));
    StorePlacement(window, Key);
  }
}

// Maximised it stays, across runs, and goes back to the bounds it had before.
TEST_F(Placement, TheMaximisedStateIsKeptWithTheBoundsItGoesBackTo) {
  Bounds normal{};
  {
    Window window(poDesigned);
    window.show();
    window.SetLeft(50);
    window.SetTop(60);
    QApplication::processEvents();
    normal = BoundsOf(window);
    window.showMaximized();
    QApplication::processEvents();
    // If maximising changed nothing, the comparisons with the normal bounds below would prove
    // nothing.
    ASSERT_NE(BoundsOf(window), normal);
    StorePlacement(window, Key);
  }
  // The second run reads what the first stored while maximised, so the normal bounds must survive
  // a store from a window that was not yet shown at them.
  for (int run = 0; run < 2; ++run) {
    Window window(poDesigned);
    RestorePlacement(window, Key);
    window.show();
    QApplication::processEvents();
    EXPECT_TRUE(window.isMaximized());
    // Stored before showNormal, or the next run would find the window no longer maximised.
    StorePlacement(window, Key);
    window.showNormal();
    QApplication::processEvents();
    EXPECT_EQ(BoundsOf(window), normal);
  }
}

// A window whose controls need a least size never opens smaller, whatever was stored.
TEST_F(Placement, AStoredSizeBelowTheLeastIsIgnored) {
  // Width 12c is 300, under the least 401, so the designed width stays; height 1f4 is 500, above
  // the least 311, and is taken. One bad size does not spoil the other values.
  WriteStore(
      "\"Top\"=dword:00000028\n\"Left\"=dword:0000001e\n\"Width\"=dword:0000012c\n"
      "\"Height\"=dword:000001f4");
  Window window(poDesigned);
  window.setMinimumSize(401, 311);
  RestorePlacement(window, Key);
  window.show();
  EXPECT_EQ(window.Left(), 30);
  EXPECT_EQ(window.Top(), 40);
  EXPECT_EQ(window.width(), 401);
  EXPECT_EQ(window.Height(), 500);
}

using velstora::testing::AsUnprivileged;

TEST_F(Placement, ReadOnlyStoreRestoresAndSilentlyKeepsTheFile) {
  WriteStore(
      "\"Top\"=dword:00000064\n\"Left\"=dword:000000c8\n\"Width\"=dword:00000190\n"
      "\"Height\"=dword:00000100\n");
  const std::string before = StoreText();
  namespace fs = std::filesystem;
  // Others may pass through the temporary folder but not write in it, so the store can still be
  // reached once rights are dropped.
  fs::permissions(dir.path(),
                  fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  fs::permissions(StoreName(), fs::perms(0444));
  // Without write access to the folder, no new file can be made beside the store and renamed over
  // it either.
  fs::permissions(dir.path() / "velstora", fs::perms(0555));
  {
    AsUnprivileged unprivileged;
    // Root passes over permission bits, so the test means something only with the rights really
    // dropped.
    if (!unprivileged.Active()) GTEST_SKIP() << "cannot drop file access rights here";
    Window window(poScreenCenter);
    RestorePlacement(window, Key);
    EXPECT_EQ(BoundsOf(window), (Bounds{200, 100, 400, 256}));
    window.SetLeft(5);
    StorePlacement(window, Key);
    Window other(poDesigned);
    // A key the store does not have yet would need a new section; that write has to fail just as
    // quietly.
    StorePlacement(other, "SOFTWARE\\ZEB\\BRUMVEKA\\Aboutman");
  }
  EXPECT_EQ(StoreText(), before);
  // Only the store itself may be in the folder: no temporary or lock file is left by the failed
  // writes.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "velstora"), {}), 1);
}

TEST_F(Placement, StoreFolderThatIsAFileKeepsDesignedBoundsAndTheFile) {
  // The folder from SetUp is still empty, which lets a plain remove delete it and a file take its
  // name.
  std::filesystem::remove(dir.path() / "velstora");
  WriteBytes(dir / "velstora", {'x'});
  Window window(poScreenCenter);
  RestorePlacement(window, Key);
  EXPECT_EQ(BoundsOf(window), (Bounds{438, 321, 401, 311}));
  StorePlacement(window, Key);
  EXPECT_EQ(ReadBytes(dir / "velstora"), std::vector<unsigned char>{'x'});
}

// The folders saves were read from: newest first, each once, as many as the side bar keeps; a
// store with a hole keeps what comes before it.
TEST_F(Placement, RecentFoldersAreNewestFirstEachOnceAndBounded) {
  // Storing "/a" again moves it to the front instead of adding it twice: after the third call the
  // list is /a, /b, and "/c" then goes before both.
  for (const char* folder : {"/a", "/b", "/a", "/c"}) StoreLastFolder(Key, folder);
  EXPECT_EQ(RestoreRecentFolders(Key), (std::vector<std::string>{"/c", "/a", "/b"}));
  EXPECT_EQ(RestoreLastFolder(Key), "/c");
  // With N as the limit, this stores /f0 to /f(N+2), three more than fit, so /f0 to /f2 and the
  // earlier folders drop out and /f3 is the oldest left.
  for (std::size_t i = 0; i < RecentFolderCount + 3; ++i)
    StoreLastFolder(Key, "/f" + std::to_string(i));
  const auto recent = RestoreRecentFolders(Key);
  ASSERT_EQ(recent.size(), RecentFolderCount);
  EXPECT_EQ(recent.front(), "/f" + std::to_string(RecentFolderCount + 2));
  EXPECT_EQ(recent.back(), "/f3");

  // The second entry is a number, not a string, and ends the list there; "/z" behind it is not
  // reached.
  WriteStore(
      "\"RecentFolder1\"=\"/x\"\n\"RecentFolder2\"=dword:00000001\n\"RecentFolder3\"=\"/z\"");
  EXPECT_EQ(RestoreRecentFolders(Key), (std::vector<std::string>{"/x"}));
}

}  // namespace
}  // namespace velstora
