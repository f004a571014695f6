// Every caption of the two windows drawn whole, on Windows as a player sees them: in the faces
// that stand in for the Windows ones, found under whatever name the system lists them by. Run by
// captions_wine.sh at 96 and 192 dpi (CAPTIONS_DPI), in Wine's default locale and a Japanese one.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>

#include <cstdlib>
#include <string>

#include "about/Aboutman.h"
#include "editor/Unit1.h"
#include "widgets/appsetup.h"
#include "widgets/tabcontrol.h"

namespace {

std::string S(const QString& text) {
  return text.toStdString();
}

// The text drawn as the control draws it, in its room and centred on it upright: its width fits
// the room and its ink lies wholly on the control (bounds), nothing cut at the top or the foot.
void ExpectInkWithin(const QFontMetrics& metrics, const QString& text, const QRect& room,
                     const QRect& bounds) {
  const QRect ink = metrics.tightBoundingRect(text);
  const int baseline = room.top() + (room.height() - metrics.height()) / 2 + metrics.ascent();
  EXPECT_LE(metrics.horizontalAdvance(text), room.width()) << S(text) << ": its end is cut";
  EXPECT_GE(baseline + ink.top(), bounds.top()) << S(text) << ": its top is cut";
  EXPECT_LE(baseline + ink.bottom(), bounds.bottom()) << S(text) << ": its foot is cut";
}

void ExpectCaptionsWhole(QWidget& window) {
  for (QLabel* label : window.findChildren<QLabel*>()) {
    if (!label->isVisibleTo(&window) || label->text().isEmpty() || label->wordWrap()) continue;
    ExpectInkWithin(label->fontMetrics(), label->text(), label->contentsRect(), label->rect());
  }
  for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
    if (!button->isVisibleTo(&window) || button->text().isEmpty()) continue;
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    if (qobject_cast<QRadioButton*>(button) != nullptr) contents = QStyle::SE_RadioButtonContents;
    if (qobject_cast<QCheckBox*>(button) != nullptr) contents = QStyle::SE_CheckBoxContents;
    const QRect room = button->style()->subElementRect(contents, &option, button);
    ExpectInkWithin(button->fontMetrics(), button->text(), room, button->rect());
  }
  for (QGroupBox* group : window.findChildren<QGroupBox*>()) {
    if (!group->isVisibleTo(&window) || group->title().isEmpty()) continue;
    EXPECT_LE(group->fontMetrics().horizontalAdvance(group->title()), group->width())
        << S(group->title());
  }
  for (TTabControl* tabs : window.findChildren<TTabControl*>()) {
    for (int i = 0; i < tabs->Tabs().size(); ++i)
      ExpectInkWithin(tabs->fontMetrics(), tabs->Tabs()[i], tabs->TabRect(i), tabs->TabRect(i));
  }
}

class Captions : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* dpi = std::getenv("CAPTIONS_DPI");
    ASSERT_NE(dpi, nullptr) << "CAPTIONS_DPI names the density the prefix was set to";
    ASSERT_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), std::atoi(dpi) / 96.0);
  }
};

// The windows ask for ＭＳ Ｐゴシック: a proportional Japanese Gothic stands in for it.
TEST_F(Captions, TheProportionalFaceStandsInForThePFace) {
  const QFontInfo shown(QFont(QStringLiteral("ＭＳ Ｐゴシック")));
  EXPECT_FALSE(shown.fixedPitch()) << S(shown.family());
  EXPECT_TRUE(QFontDatabase::writingSystems(shown.family()).contains(QFontDatabase::Japanese))
      << S(shown.family());
}

TEST_F(Captions, EveryCaptionOfTheEditorIsWhole) {
  TForm1 editor;
  editor.show();
  QApplication::processEvents();
  ExpectCaptionsWhole(editor);
  editor.TabControl1->setVisible(true);  // shown once a save is read
  QApplication::processEvents();
  ExpectCaptionsWhole(editor);
}

TEST_F(Captions, EveryCaptionOfTheAboutBoxIsWhole) {
  TForm1 editor;
  TfrmAboutMan box(&editor);
  box.show();
  QApplication::processEvents();
  ExpectCaptionsWhole(box);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  velstora::SetUpApplication(app);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
