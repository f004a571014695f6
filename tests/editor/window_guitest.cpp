/*
 * Tests dropping a file on the editor window, first at the function that turns a text/uri-list
 * into a path, then with Qt drag events sent to a shown window. The fixture points the config,
 * runtime and home variables at folders of its own before it builds the window, and writes two
 * saves to drop. Its drop helper sends the enter, the drop and then the posted events, so the read
 * has run when it returns. The tests tell which save is loaded from the dialog's file name and the
 * edit fields. The last one uses the same window to check the layout.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QRadioButton>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "editor/Unit1.h"
#include "tests/support/gui.h"
#include "tests/support/tempdir.h"
#include "widgets/droppedfile.h"
#include "widgets/msgbox.h"
#include "widgets/msgbox_testhelper.h"
#include "widgets/opendialog.h"
#include "widgets/radiogroup.h"
#include "widgets/statusbar.h"

using namespace velstora::testing;

namespace {

// A folder named in Shift-JIS ("セーブ"), as a Windows disk gives it: no UTF-8.
const std::string ShiftJisFolder = "\x83\x5A\x81\x5B\x83\x75";

// The list goes in as raw bytes, not as QUrl objects, so escapes that are no UTF-8, comment lines
// and CRLF reach DroppedFile just as written.
std::optional<std::string> Dropped(const QByteArray& uriList) {
  QMimeData data;
  data.setData(QStringLiteral("text/uri-list"), uriList);
  return velstora::DroppedFile(data);
}

// An escape stands for one byte: %83%5A must come out as 83 5A, with no text decoding in between.
// An empty host and localhost both mean this machine. Comment and blank lines do not count as
// files, while two files, another host, another scheme or a zero byte in the path give nullopt.
TEST(DroppedFile, TakesOneLocalFileByteForByte) {
  const std::vector<std::pair<QByteArray, std::optional<std::string>>> cases{
      {"file:///home/p/KOUKAI2.DAT\r\n", "/home/p/KOUKAI2.DAT"},
      {"file:///mnt/%83%5A%81%5B%83%75/KOUKAI2.DAT", "/mnt/" + ShiftJisFolder + "/KOUKAI2.DAT"},
      {"file://localhost/a%20b/KOUKAI2.DAT", "/a b/KOUKAI2.DAT"},
      {"# a comment\r\nfile:///x\r\n\r\n", "/x"},
      {"file:///a\r\nfile:///b\r\n", std::nullopt},
      {"file://elsewhere/share/KOUKAI2.DAT", std::nullopt},
      {"https://example.invalid/KOUKAI2.DAT", std::nullopt},
      {"file:///a%00b", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [uris, expected] : cases) EXPECT_EQ(Dropped(uris), expected) << uris.data();
  // Plain text that happens to look like a path is no file drop, as it lacks the URI list.
  QMimeData text;
  text.setText(QStringLiteral("/home/p/KOUKAI2.DAT"));
  EXPECT_FALSE(velstora::DroppedFile(text));
}

class FileDrop : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* folder : {"config", "runtime", "home"})
      std::filesystem::create_directory(Dir.path() / folder);
    // These come before the window is built, so whatever it looks up through them lies in the
    // test's folder.
    setenv("XDG_CONFIG_HOME", (Dir / "config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (Dir / "runtime").c_str(), 1);
    setenv("HOME", (Dir / "home").c_str(), 1);
    std::filesystem::create_directory(Dir.path() / ShiftJisFolder);
    First = Dir / "KOUKAI2.DAT";
    Second = Dir / (ShiftJisFolder + "/KOUKAI2.DAT");
    WriteBytes(First, PatternBytes(306700, 1));
    WriteBytes(Second, PatternBytes(306700, 2));
    Window = std::make_unique<TForm1>();
    Window->show();
  }

  // Drops the file's URI on the window and lets the read that follows run.
  void Drop(const std::string& name) {
    QMimeData data;
    // Everything but the slashes is escaped where needed, which keeps the URI in ASCII: the name
    // bytes 83 5A travel as "%83Z", since 5A is the letter Z.
    data.setData(
        QStringLiteral("text/uri-list"),
        "file://" +
            QByteArray(name.data(), static_cast<qsizetype>(name.size())).toPercentEncoding("/") +
            "\r\n");
    QDragEnterEvent enter(QPoint(200, 150), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Window.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(200, 150), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Window.get(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    // The read runs once the drop has returned.
    QApplication::sendPostedEvents();
    QApplication::processEvents();
  }

  // Declared before the window, hence destroyed after it: the folder is still there while the
  // window closes.
  TempDir Dir;
  std::string First, Second;
  std::unique_ptr<TForm1> Window;
};

TEST_F(FileDrop, ReadsTheDroppedFileAsTheReadCommandAndAsksOverEdits) {
  Drop(First);
  EXPECT_EQ(Window->OpenDialog1->FileName, First);
  Click(Window->RadioGroup1->Button(0));
  ASSERT_TRUE(Window->Edit1->isVisible());
  // Typing makes an unsaved edit, which is what causes the question at the next drop.
  Type(Window->Edit1, QStringLiteral("77"));

  // The name goes through as its bytes, though it is no UTF-8; edits are asked about first.
  velstora::testhooks::SetNextAnswer(standin::IDNO);
  Drop(Second);
  // The drop itself was accepted, yet after No both the file name and the typed text stay. The
  // second button must be the default, so that a hasty Enter does not discard the edits.
  auto boxes = velstora::testhooks::TakeAnsweredBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Flags & standin::MB_DEFBUTTON2, standin::MB_DEFBUTTON2);
  EXPECT_EQ(Window->OpenDialog1->FileName, First);
  EXPECT_EQ(Window->Edit1->text(), QStringLiteral("77"));

  velstora::testhooks::SetNextAnswer(standin::IDYES);
  Drop(Second);
  EXPECT_EQ(Window->OpenDialog1->FileName, Second);
  EXPECT_NE(Window->Edit1->text(), QStringLiteral("77"));
}

TEST_F(FileDrop, ADragOfNoFileIsRefused) {
  QMimeData data;
  data.setText(QStringLiteral("KOUKAI2.DAT"));
  QDragEnterEvent enter(QPoint(200, 150), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  // Cleared by hand, so that the event can end up accepted only if a handler accepts it.
  enter.ignore();
  QApplication::sendEvent(Window.get(), &enter);
  EXPECT_FALSE(enter.isAccepted());
}

// However small it is made, every control shows whole, the status bar along the bottom.
TEST_F(FileDrop, TheWindowNeverGetsSmallerThanItsControls) {
  Window->resize(100, 100);
  QApplication::processEvents();
  EXPECT_GE(Window->width(), 401);
  EXPECT_GE(Window->height(), 311);
  for (QWidget* child : Window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    // Children that are windows of their own are not laid out inside this one, and the status bar
    // is checked by its bottom edge below.
    if (child->isWindow() || child == Window->StatusBar1) continue;
    EXPECT_TRUE(Window->rect().contains(child->geometry())) << child->objectName().toStdString();
  }
  EXPECT_EQ(Window->StatusBar1->geometry().bottom(), Window->rect().bottom());
}

}  // namespace
