/*
 * Checks how a window's bounds travel through the registry text file: StorePlacement writes Top,
 * Left, Width and Height under a key, and RestorePlacement reads them back into a window before it
 * is shown. The Placement fixture gives each test its own settings folder, the Window class
 * supplies known designed bounds, and BoundsOf turns the result into a value that can be compared.
 * Tests either write the store text by hand to feed RestorePlacement odd input, or let one window
 * store and a later one restore. Failures of the store must leave the window usable and the file
 * untouched.
 */
#include "app/placement.h"

#include <unistd.h>

#include <gtest/gtest.h>
#include <QApplication>
#include <QScreen>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/registry.h"
#include "tests/support/tempdir.h"
#include "tests/support/unprivileged.h"
#include "widgets/form.h"

namespace {

using velstora::testing::ReadBytes;
using velstora::testing::TempDir;
using velstora::testing::WriteBytes;

const std::string kKey = "SOFTWARE\\ZEB\\VELSTORA\\UNIT1";
// The same key as kKey, spelled as the section heading in the file; the two must change together,
// or hand-written values land under a key RestorePlacement does not read.
const std::string kSection = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEB\\VELSTORA\\UNIT1]\n";

// A window designed as the editor window is: Left 438, Top 321, client 401 x 311.
class Window : public TForm {
 public:
  explicit Window(TPosition position) {
    DesignBounds(438, 321, 401, 311);
    Position = position;
  }
};

struct Bounds {
  int left, top, width, height;
  bool operator==(const Bounds&) const = default;
};

Bounds BoundsOf(const TForm& window) {
  return {window.Left(), window.Top(), window.Width(), window.Height()};
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Bounds;
// a failed comparison then prints the numbers.
void PrintTo(const Bounds& b, std::ostream* os) {
  *os << "{left " << b.left << ", top " << b.top << ", " << b.width << " x " << b.height << "}";
}

class Placement : public ::testing::Test {
 protected:
  // The variable must be set before a test touches the store, since the store is looked up below
  // it. The folder exists from the start, but registry.reg does not.
  void SetUp() override {
    setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    std::filesystem::create_directory(dir.path() / "velstora");
  }
  std::string StoreName() const { return dir / "velstora/registry.reg"; }
  // Each entry in values must end with its own newline; the one added here makes the blank line
  // that closes the section, as in the text StorePlacement writes.
  void WriteStore(const std::string& values) const {
    const std::string text = "REGEDIT4\n\n" + kSection + values + "\n";
    WriteBytes(StoreName(), {text.begin(), text.end()});
  }
  std::string StoreText() const {
    const auto bytes = ReadBytes(StoreName());
    return {bytes.begin(), bytes.end()};
  }

  TempDir dir;
};

// Values are read as Top, Left, Width, Height, and each is applied before the next is read. With
// Width missing, Top 0x64 and Left 0xc8 still move the window to (200, 100), while Height 0x100 is
// ignored. Position turns to poDesigned only once all four were read.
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
      {"names in other case, off the screen",
       "\"TOP\"=dword:fffff830\n\"left\"=dword:00030d40\n\"WIDTH\"=dword:00000123\n"
       "\"height\"=dword:00000045\n",
       {200000, -2000, 291, 69},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears what the previous case wrote, so that "no store" really runs without a file.
    std::filesystem::remove(StoreName());
    if (c.values) WriteStore(*c.values);
    Window window(poScreenCenter);
    RestorePlacement(window, kKey);
    EXPECT_EQ(BoundsOf(window), c.expected);
    EXPECT_EQ(window.Position, c.positionSet ? poDesigned : poScreenCenter);
  }
}

TEST_F(Placement, ZeroAndNegativeSizesAreHandedToTheWindowAsTheyAre) {
  // The dwords are read as signed: ffffffff is Left -1 and fffffff6 is Height -10.
  WriteStore(
      "\"Top\"=dword:00000000\n\"Left\"=dword:ffffffff\n\"Width\"=dword:00000000\n"
      "\"Height\"=dword:fffffff6\n");
  Window window(poScreenCenter);
  RestorePlacement(window, kKey);
  EXPECT_EQ(window.Left(), -1);
  EXPECT_EQ(window.Top(), 0);
  // The window keeps no less than its smallest size, whatever was asked.
  EXPECT_LE(window.Width(), 1);
  EXPECT_LE(window.Height(), 1);
  EXPECT_EQ(window.Position, poDesigned);
}

TEST_F(Placement, RestoredWindowOpensWhereItWasAndIsNoLongerCentred) {
  {
    Window window(poScreenCenter);
    RestorePlacement(window, kKey);
    window.show();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(window.Left(), screen.x() + (screen.width() - window.Width()) / 2);
    window.SetLeft(30);
    window.SetTop(40);
    window.SetWidth(300);
    window.SetHeight(200);
    StorePlacement(window, kKey);
  }
  EXPECT_EQ(StoreText(),
            "REGEDIT4\n\n" + kSection +
                "\"Top\"=dword:00000028\n\"Left\"=dword:0000001e\n\"Width\"=dword:0000012c\n"
                "\"Height\"=dword:000000c8\n\n");
  // Repeated runs would show a drift, such as the frame's size being added at each store and
  // restore.
  for (int run = 0; run < 3; ++run) {
    Window window(poScreenCenter);
    RestorePlacement(window, kKey);
    window.show();
    EXPECT_EQ(BoundsOf(window), (Bounds{30, 40, 300, 200}));
    StorePlacement(window, kKey);
  }
}

TEST_F(Placement, MaximisedBoundsAreStoredAndRestoredAsNormalBounds) {
  Bounds maximised{};
  {
    Window window(poDesigned);
    window.showMaximized();
    QApplication::processEvents();
    maximised = BoundsOf(window);
    StorePlacement(window, kKey);
  }
  Window window(poDesigned);
  RestorePlacement(window, kKey);
  window.show();
  EXPECT_EQ(BoundsOf(window), maximised);
  EXPECT_FALSE(window.isMaximized());
}

using velstora::testing::AsUnprivileged;

TEST_F(Placement, ReadOnlyStoreRestoresAndSilentlyKeepsTheFile) {
  WriteStore(
      "\"Top\"=dword:00000064\n\"Left\"=dword:000000c8\n\"Width\"=dword:00000190\n"
      "\"Height\"=dword:00000100\n");
  const std::string before = StoreText();
  namespace fs = std::filesystem;
  // The outer folder stays passable for other users, so that the store can still be reached and
  // read once rights are dropped.
  fs::permissions(dir.path(),
                  fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  fs::permissions(StoreName(), fs::perms(0444));
  fs::permissions(dir.path() / "velstora", fs::perms(0555));
  {
    AsUnprivileged unprivileged;
    if (!unprivileged.Active()) GTEST_SKIP() << "cannot drop file access rights here";
    Window window(poScreenCenter);
    RestorePlacement(window, kKey);
    EXPECT_EQ(BoundsOf(window), (Bounds{200, 100, 400, 256}));
    window.SetLeft(5);
    StorePlacement(window, kKey);
    Window other(poDesigned);
    StorePlacement(other, "SOFTWARE\\ZEB\\BRUMVEKA\\Aboutman");
  }
  EXPECT_EQ(StoreText(), before);
  // Just registry.reg is left, so the failed writes leave no temporary file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "velstora"), {}), 1);
}

TEST_F(Placement, StoreFolderThatIsAFileKeepsDesignedBoundsAndTheFile) {
  // SetUp made this folder and it is still empty, so a plain remove is enough to put a file in its
  // place.
  std::filesystem::remove(dir.path() / "velstora");
  WriteBytes(dir / "velstora", {'x'});
  Window window(poScreenCenter);
  RestorePlacement(window, kKey);
  EXPECT_EQ(BoundsOf(window), (Bounds{438, 321, 401, 311}));
  StorePlacement(window, kKey);
  EXPECT_EQ(ReadBytes(dir / "velstora"), std::vector<unsigned char>{'x'});
}

}  // namespace
