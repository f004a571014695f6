// The windows on a high-density screen: 1600 x 1200 pixels at 200 %, 800 x 600 to the program.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

#include <filesystem>
#include <fstream>
#include <string>

#include "about/Aboutman.h"
#include "editor/Unit1.h"
#include "tests/support/gui.h"
#include "tests/support/tempdir.h"
#include "widgets/helpviewer.h"
#include "widgets/msgbox.h"
#include "widgets/msgbox_testhelper.h"
#include "widgets/opendialog.h"

using namespace velstora::testing;

namespace {

QRect Area() {
  return QGuiApplication::primaryScreen()->availableGeometry();
}

class DoubleDensity : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), 2.0);
    ASSERT_EQ(Area(), QRect(0, 0, 800, 600));
    std::filesystem::remove_all(std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "velstora");
    Editor.show();
    QApplication::processEvents();
  }
  TForm1 Editor;
};

// The designed place (438, 321) would put the right and the bottom part off this screen.
TEST_F(DoubleDensity, TheEditorIsMovedJustEnoughToLieWhollyOnTheScreen) {
  const QRect outer = Editor.frameGeometry();
  EXPECT_TRUE(Area().contains(outer));
  EXPECT_EQ(Editor.size(), QSize(401, 311));
  EXPECT_EQ(outer.right(), Area().right());
  EXPECT_EQ(outer.bottom(), Area().bottom());
}

// Whole: no caption is cut by the control it stands on, at this density as at any.
TEST_F(DoubleDensity, EveryCaptionOfTheEditorIsDrawnWhole) {
  for (QLabel* label : Editor.findChildren<QLabel*>()) {
    if (!label->isVisibleTo(&Editor) || label->text().isEmpty()) continue;
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width())
        << label->text().toStdString();
  }
  for (QAbstractButton* button : Editor.findChildren<QAbstractButton*>()) {
    if (button->text().isEmpty()) continue;
    EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), button->width())
        << button->text().toStdString();
  }
  const QPixmap drawn = Editor.grab();
  EXPECT_EQ(drawn.devicePixelRatio(), 2.0);
  EXPECT_EQ(drawn.size(), QSize(802, 622));  // every device pixel, not a picture scaled up
}

// Each pixel of the About box's pictures becomes two by two device pixels of its colour: scaled
// by a whole factor, nothing smoothed.
TEST_F(DoubleDensity, TheAboutBoxPicturesAreScaledByWholeFactors) {
  TfrmAboutMan box(&Editor);
  box.show();
  QApplication::processEvents();
  EXPECT_TRUE(Area().contains(box.frameGeometry()));
  for (int tick = 0; tick < 40; ++tick) box.Timer1Timer();  // the credits in the area
  for (TImage* image : {box.Image2, box.pbxView}) {
    SCOPED_TRACE(image == box.pbxView ? "pbxView" : "Image2");
    const QImage shown = image->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage picture = image->Picture.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), picture.size() * 2);
    int differing = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x)
        differing += shown.pixel(x, y) != picture.pixel(x / 2, y / 2) ? 1 : 0;
    EXPECT_EQ(differing, 0);
  }
  box.close();
}

TEST_F(DoubleDensity, HelpOpensBesideTheEditorWhollyOnTheScreen) {
  const velstora::testing::TempDir dir;
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  std::ofstream(dir / "velstora.hlp") << "<html><body><h1 id=\"1\">ヘルプ</h1></body></html>\n";
  Click(Editor.Button4);
  std::filesystem::current_path(here);
  QWidget* viewer = velstora::HelpViewerWindow();
  ASSERT_NE(viewer, nullptr);
  ASSERT_TRUE(WaitFor([viewer] { return viewer->isVisible(); }));
  EXPECT_TRUE(Area().contains(viewer->frameGeometry()));
  EXPECT_FALSE(viewer->frameGeometry().intersects(Editor.frameGeometry()));
  viewer->close();
}

// The real boxes and the real file dialog, on a screen narrower than they like to be.
TEST_F(DoubleDensity, MessageBoxesAndTheFileDialogLieWhollyOnTheScreen) {
  velstora::testhooks::SetAnswering(false);
  QRect box;
  WhenModalShown([&](QWidget* modal) {
    box = modal->frameGeometry();
    qobject_cast<QMessageBox*>(modal)->button(QMessageBox::No)->click();
  });
  standin::ApplicationMessageBox(
      "ﾌｧｲﾙ /home/player/.local/share/games/velstora/saves/KOUKAI2.DAT "
      "は読み込んだ後で変更されています。\n書き込むと、その変更は失われます。書き込みますか？",
      "ファイル書き込み", standin::MB_YESNO | standin::MB_ICONQUESTION | standin::MB_DEFBUTTON2);
  EXPECT_TRUE(Area().contains(box)) << box.width() << "x" << box.height();

  QRect dialog;
  WhenModalShown([&](QWidget* modal) {
    dialog = modal->frameGeometry();
    qobject_cast<QFileDialog*>(modal)->reject();
  });
  TOpenDialog open(&Editor);
  EXPECT_FALSE(open.Execute());
  EXPECT_TRUE(Area().contains(dialog))
      << dialog.x() << "," << dialog.y() << " " << dialog.width() << "x" << dialog.height();
  velstora::testhooks::SetAnswering(true);
}

}  // namespace
