/*
 * Checks how the help viewer finds a file, opens it at a topic, places its window and closes. The
 * tests write small HTML documents into chosen folders, call ShowHelp, then read the title to
 * learn which copy was loaded and the top line to learn where it scrolled. The viewer is one
 * window shared by the whole process and reached through HelpViewerWindow, so it can outlast the
 * test that opened it. Helper objects remove their files and restore the current folder when they
 * go out of scope.
 */
#include "widgets/helpviewer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>

#include "tests/support/tempdir.h"
#include "widgets/msgbox.h"
#include "widgets/msgbox_testhelper.h"

// Lets a failed comparison print a QString as readable text. GoogleTest finds it by
// argument-dependent lookup, so it must stay in QString's own namespace, the global one, and not
// move into the unnamed namespace below.
void PrintTo(const QString& text, std::ostream* out) {
  *out << text.toStdString();
}

namespace {

using velstora::testing::TempDir;

// A help document whose topics lie far enough apart that each one must be scrolled to.
std::string HelpDocument(const std::string& title) {
  std::string html =
      "<html><head><meta charset=\"utf-8\"><title>" + title + "</title></head><body>";
  html += "<p>目次</p>";
  // The ids "1" to "3" are the topic numbers the tests hand to ShowHelp.
  for (int topic = 1; topic <= 3; ++topic) {
    html += "<h2 id=\"" + std::to_string(topic) + "\">項目" + std::to_string(topic) + "</h2>";
    // The filler after the last topic matters too: without it the page would end too soon for
    // topic 3 to scroll up to the top line.
    for (int line = 0; line < 60; ++line) html += "<p>本文</p>";
  }
  return html + "</body></html>";
}

void WriteText(const std::string& path, const std::string& text) {
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // caller goes on to open the viewer.
  std::ofstream(path, std::ios::binary) << text;
}

// A file beside the test program, named for this process so parallel runs never meet.
class FileBesideProgram {
 public:
  // The name depends on the process alone, so two of these alive at once would share one file, and
  // the first destroyed would remove it for both.
  explicit FileBesideProgram(const std::string& contents)
      : name_("helpviewer-" + std::to_string(getpid()) + ".hlp"),
        path_(QCoreApplication::applicationDirPath().toStdString() + "/" + name_) {
    WriteText(path_, contents);
  }
  ~FileBesideProgram() { std::filesystem::remove(path_); }
  const std::string& name() const { return name_; }

 private:
  // Must stay declared before path_, which is built from it; members are initialised in
  // declaration order.
  std::string name_;
  std::string path_;
};

// Makes a folder the current one for the life of the object.
class InFolder {
 public:
  explicit InFolder(const std::filesystem::path& folder) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  // The tests declare this object after their TempDir, so it is destroyed first and the process
  // has left the folder before the TempDir goes.
  ~InFolder() { std::filesystem::current_path(old_); }

 private:
  std::filesystem::path old_;
};

// Null when there is no viewer. The pointer belongs to the viewer and dies with it, so fetch it
// afresh and do not keep it.
QTextBrowser* Browser() {
  QWidget* viewer = velstora::HelpViewerWindow();
  return viewer == nullptr ? nullptr : viewer->findChild<QTextBrowser*>();
}

// The text of the line at the top of the viewer's page.
QString TopLine() {
  // There is no null check here, so a test must first assert that the viewer exists. The point is
  // in viewport coordinates, a little inside the corner, and the whole paragraph found there is
  // returned.
  QTextBrowser* browser = Browser();
  return browser->cursorForPosition(QPoint(4, 4)).block().text();
}

std::string Clean(const std::string& path) {
  return QDir::cleanPath(QString::fromStdString(path)).toStdString();
}

TEST(HelpViewer, LooksInTheInstallationThenBesideTheProgramThenTheConfiguredFolderThenHere) {
  const std::string here = QDir::currentPath().toStdString();
  const std::string configured = Clean(VELSTORA_DATADIR);
  struct Case {
    std::string program;
    std::vector<std::string> folders;
  };
  const Case cases[] = {
      // Installed under another prefix, or moved: the program's own installation comes first.
      {"/opt/elsewhere/bin",
       {"/opt/elsewhere/share/velstora", "/opt/elsewhere/bin", configured, here}},
      {"/tmp/unpacked/usr/bin/",
       {"/tmp/unpacked/usr/share/velstora", "/tmp/unpacked/usr/bin", configured, here}},
      // Where it was configured to go, the installation's folder is the configured one.
      {Clean(configured + "/../../bin"), {configured, Clean(configured + "/../../bin"), here}},
  };
  // The last case lists three folders, not four, because a folder reached by two routes must
  // appear once. With a configured folder of /usr/share/velstora the program is in /usr/bin, whose
  // neighbouring share/velstora is that same folder.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    EXPECT_EQ(velstora::HelpFolders(c.program), c.folders);
  }
  const std::string program = QCoreApplication::applicationDirPath().toStdString();
  // Without an argument the search must start from the running program's own folder.
  EXPECT_EQ(velstora::HelpFolders(), velstora::HelpFolders(program));
}

TEST(HelpViewer, TakesTheFileFromTheFirstFolderThatHoldsIt) {
  TempDir root;
  const std::vector<std::string> folders = {root / "a", root / "b", root / "c"};
  struct Case {
    std::vector<bool> present;
    std::string found;
  };
  const Case cases[] = {
      {{true, true, true}, folders[0]},   {{false, true, true}, folders[1]},
      {{false, false, true}, folders[2]}, {{true, false, false}, folders[0]},
      {{false, false, false}, ""},
  };
  for (const Case& c : cases) {
    for (std::size_t i = 0; i < folders.size(); ++i) {
      // Each case starts from empty folders. A file left in the first folder by the case before
      // would win over the second, where the next case expects the match.
      std::filesystem::remove_all(folders[i]);
      std::filesystem::create_directories(folders[i]);
      if (c.present[i]) WriteText(folders[i] + "/velstora.hlp", "<p>x</p>");
    }
    const std::string found = velstora::FindHelpFile("velstora.hlp", folders);
    EXPECT_EQ(found, c.found.empty() ? "" : c.found + "/velstora.hlp");
  }
  // A folder in the name is not searched for elsewhere.
  EXPECT_EQ(velstora::FindHelpFile(folders[0] + "/velstora.hlp", {folders[1]}), "");
}

TEST(HelpViewer, OpensAtTheTopicAskedForAndReusesItsWindow) {
  TempDir here;
  const FileBesideProgram beside(HelpDocument("横のヘルプ"));
  // The same name in the current folder loses to the one beside the program.
  WriteText(here / beside.name(), HelpDocument("ここのヘルプ"));
  InFolder in(here.path());

  velstora::ShowHelp(nullptr, beside.name(), 1);
  QWidget* viewer = velstora::HelpViewerWindow();
  ASSERT_NE(viewer, nullptr);
  EXPECT_TRUE(viewer->isVisible());
  // Both copies have the same file name, so the title is what tells them apart.
  EXPECT_EQ(viewer->windowTitle(), QStringLiteral("横のヘルプ"));
  // Read straight after ShowHelp with no events processed between, so the scrolling must be
  // finished when that call returns.
  EXPECT_EQ(TopLine(), QStringLiteral("項目1"));

  velstora::ShowHelp(nullptr, beside.name(), 3);
  EXPECT_EQ(velstora::HelpViewerWindow(), viewer);
  EXPECT_EQ(TopLine(), QStringLiteral("項目3"));
}

TEST(HelpViewer, FindsTheFileInTheShareFolderBesideTheProgramsFolderFirst) {
  // The test program's folder stands for an installation's bin/.
  const std::filesystem::path share =
      QCoreApplication::applicationDirPath().toStdString() + "/../share/velstora";
  // True only if the last folder was created here; one that already existed is left in place by
  // the cleanup below.
  const bool made = std::filesystem::create_directories(share);
  const FileBesideProgram beside(HelpDocument("横のヘルプ"));
  const std::filesystem::path installed = share / beside.name();
  WriteText(installed, HelpDocument("インストールしたヘルプ"));
  velstora::ShowHelp(nullptr, beside.name(), 2);
  // The cleanup comes before the assertions because a failed ASSERT leaves the test at once and
  // would strand the files. The checks need only the document already loaded.
  std::filesystem::remove(installed);
  if (made) {
    std::filesystem::remove(share);
    std::filesystem::remove(share.parent_path());
  }
  ASSERT_NE(velstora::HelpViewerWindow(), nullptr);
  EXPECT_EQ(velstora::HelpViewerWindow()->windowTitle(), QStringLiteral("インストールしたヘルプ"));
  EXPECT_EQ(TopLine(), QStringLiteral("項目2"));
}

TEST(HelpViewer, FindsTheFileInTheCurrentFolder) {
  TempDir here;
  WriteText(here / "only-here.hlp", HelpDocument("ここのヘルプ"));
  InFolder in(here.path());
  velstora::ShowHelp(nullptr, "only-here.hlp", 2);
  ASSERT_NE(velstora::HelpViewerWindow(), nullptr);
  EXPECT_EQ(velstora::HelpViewerWindow()->windowTitle(), QStringLiteral("ここのヘルプ"));
  EXPECT_EQ(TopLine(), QStringLiteral("項目2"));
}

TEST(HelpViewer, MissingFileIsReportedInThePlainMessageBox) {
  TempDir here;
  InFolder in(here.path());
  // The answer has to be set before ShowHelp, since the message box opens during that call.
  velstora::testhooks::SetNextAnswer(standin::IDOK);
  velstora::ShowHelp(nullptr, "nowhere.hlp", 1);
  const auto boxes = velstora::testhooks::TakeAnsweredBoxes();
  // An ASSERT, so that boxes[0] is not read when no box was shown.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Caption, "widgets_helpviewer_guitest");
  EXPECT_EQ(boxes[0].Text, "ヘルプ ファイル「nowhere.hlp」が見つかりません。");
  EXPECT_EQ(boxes[0].Flags, standin::MB_OK);  // the plain message box: no icon
}

TEST(HelpViewer, OpensBesideItsOwnerWhereTheScreenHasRoom) {
  const QRect screen(0, 0, 1280, 1024);
  const QSize wanted(560, 480);
  struct Case {
    const char* name;
    QRect area, owner;
    QRect expected;
  };
  // The expected numbers keep a gap of 8 from the owner: 10 + 409 + 8 = 427. With the owner at 438
  // the left side offers 430 and the right 1280 - 855 = 425, so the viewer goes left at width 430.
  // In the 800-wide area the better side has only 192 or 203, so the full 560 is kept against that
  // edge, overlapping the owner.
  const Case cases[] = {
      {"room on the right", screen, {10, 10, 409, 338}, {427, 10, 560, 480}},
      {"room on the left only", screen, {800, 100, 409, 338}, {232, 100, 560, 480}},
      // The editor where it is designed to open: neither side takes 560.
      {"narrowed to the roomier side, the left", screen, {438, 321, 409, 338}, {0, 321, 430, 480}},
      {"narrowed to the roomier side, the right",
       screen,
       {380, 321, 409, 338},
       {797, 321, 483, 480}},
      {"kept above the bottom edge", screen, {10, 900, 409, 338}, {427, 544, 560, 480}},
      {"no room beside, the left roomier",
       {0, 0, 800, 600},
       {200, 50, 409, 338},
       {0, 50, 560, 480}},
      {"no room beside, the right roomier",
       {0, 0, 800, 600},
       {180, 50, 409, 338},
       {240, 50, 560, 480}},
      {"a small screen shrinks it", {0, 0, 500, 400}, {0, 0, 409, 338}, {0, 0, 500, 400}},
      {"no owner: centred", screen, {}, {360, 272, 560, 480}},
      {"a second screen's area", {1280, 0, 1920, 1080}, {1300, 20, 409, 338}, {1717, 20, 560, 480}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QRect bounds = velstora::HelpViewerBounds(c.area, c.owner, wanted);
    EXPECT_EQ(bounds, c.expected);
    EXPECT_TRUE(c.area.contains(bounds));
  }

  // The real viewer, opened from a shown window on the offscreen screen.
  delete velstora::HelpViewerWindow();
  // The old viewer has just been deleted, so the placement checked is that of a newly built window
  // and not one left by an earlier test.
  const FileBesideProgram beside(HelpDocument("横のヘルプ"));
  QWidget owner;
  owner.setGeometry(10, 10, 401, 311);
  owner.show();
  QApplication::processEvents();
  velstora::ShowHelp(&owner, beside.name(), 1);
  QWidget* viewer = velstora::HelpViewerWindow();
  ASSERT_NE(viewer, nullptr);
  // Lets the viewer's pending show and resize events arrive before its frame is measured.
  QApplication::processEvents();
  EXPECT_FALSE(viewer->frameGeometry().intersects(owner.frameGeometry()))
      << viewer->frameGeometry().x() << "," << viewer->frameGeometry().width();
  EXPECT_TRUE(owner.screen()->availableGeometry().contains(viewer->frameGeometry()));
  delete viewer;
}

TEST(HelpViewer, EscapeClosesIt) {
  const FileBesideProgram beside(HelpDocument("横のヘルプ"));
  velstora::ShowHelp(nullptr, beside.name(), 1);
  QWidget* viewer = velstora::HelpViewerWindow();
  ASSERT_NE(viewer, nullptr);
  ASSERT_TRUE(viewer->isVisible());
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // Sent to the text browser inside the viewer, not to the window, so Escape has to work from the
  // page itself.
  QApplication::sendEvent(Browser(), &press);
  EXPECT_FALSE(viewer->isVisible());
  // Asked for again, it comes back at the topic.
  velstora::ShowHelp(nullptr, beside.name(), 3);
  // Uses the pointer taken before Escape, so closing must hide the window and not delete it.
  EXPECT_TRUE(viewer->isVisible());
  EXPECT_EQ(TopLine(), QStringLiteral("項目3"));
}

}  // namespace
