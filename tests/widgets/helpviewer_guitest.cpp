#include "widgets/helpviewer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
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
  for (int topic = 1; topic <= 3; ++topic) {
    html += "<h2 id=\"" + std::to_string(topic) + "\">項目" + std::to_string(topic) + "</h2>";
    for (int line = 0; line < 60; ++line) html += "<p>本文</p>";
  }
  return html + "</body></html>";
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A file beside the test program, named for this process so parallel runs never meet.
class FileBesideProgram {
 public:
  explicit FileBesideProgram(const std::string& contents)
      : name_("helpviewer-" + std::to_string(getpid()) + ".hlp"),
        path_(QCoreApplication::applicationDirPath().toStdString() + "/" + name_) {
    WriteText(path_, contents);
  }
  ~FileBesideProgram() { std::filesystem::remove(path_); }
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  std::string path_;
};

// Makes a folder the current one for the life of the object.
class InFolder {
 public:
  explicit InFolder(const std::filesystem::path& folder) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~InFolder() { std::filesystem::current_path(old_); }

 private:
  std::filesystem::path old_;
};

QTextBrowser* Browser() {
  QWidget* viewer = velstora::HelpViewerWindow();
  return viewer == nullptr ? nullptr : viewer->findChild<QTextBrowser*>();
}

// The text of the line at the top of the viewer's page.
QString TopLine() {
  QTextBrowser* browser = Browser();
  return browser->cursorForPosition(QPoint(4, 4)).block().text();
}

TEST(HelpViewer, LooksBesideTheProgramThenInTheDataFolderThenHere) {
  const std::vector<std::string> expected = {QCoreApplication::applicationDirPath().toStdString(),
                                             VELSTORA_DATADIR, QDir::currentPath().toStdString()};
  EXPECT_EQ(velstora::HelpFolders(), expected);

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
  EXPECT_EQ(viewer->windowTitle(), QStringLiteral("横のヘルプ"));
  EXPECT_EQ(TopLine(), QStringLiteral("項目1"));

  velstora::ShowHelp(nullptr, beside.name(), 3);
  EXPECT_EQ(velstora::HelpViewerWindow(), viewer);
  EXPECT_EQ(TopLine(), QStringLiteral("項目3"));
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

TEST(HelpViewer, MissingFileIsReportedInItsOwnMessageBox) {
  TempDir here;
  InFolder in(here.path());
  QString caption, text;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    caption = box->windowTitle();
    text = box->text();
    box->button(QMessageBox::Ok)->click();
  });
  velstora::ShowHelp(nullptr, "nowhere.hlp", 1);
  EXPECT_EQ(caption, QStringLiteral("widgets_helpviewer_guitest"));
  EXPECT_EQ(text, QStringLiteral("ヘルプ ファイル「nowhere.hlp」が見つかりません。"));
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
