#include "widgets/msgbox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <functional>
#include <ostream>

#include "tests/support/gui.h"
#include "widgets/appsetup.h"
#include "widgets/errorreport.h"

// Readable failure messages.
void PrintTo(const QString& text, std::ostream* out) {
  *out << text.toStdString();
}

namespace {

// Looks at the real box the code under test opens, and answers it as a user would.
void WhenBoxOpens(std::function<void(QMessageBox&)> answer) {
  velstora::testing::WhenModalShown([answer](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    answer(*box);
  });
}

void PressKey(QWidget& widget, Qt::Key key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(&widget, &press);
  QApplication::sendEvent(&widget, &release);
}

void PressOk(QMessageBox& box) {
  ASSERT_EQ(box.buttons().size(), 1);
  box.buttons().front()->click();
}

TEST(MessageBox, TitleIsTheProgramNameWithoutExtension) {
  EXPECT_EQ(velstora::ApplicationTitle(), "widgets_msgbox_guitest");
  QCoreApplication::setApplicationName(QStringLiteral("velstora.exe"));
  EXPECT_EQ(velstora::ApplicationTitle(), "velstora");
  QCoreApplication::setApplicationName(QStringLiteral("widgets_msgbox_guitest"));
}

TEST(MessageBox, PlainBoxHasTitleTextOneOkNoIconAndSitsInTheMiddle) {
  bool seen = false;
  WhenBoxOpens([&](QMessageBox& box) {
    seen = true;
    EXPECT_EQ(box.windowTitle(), QStringLiteral("widgets_msgbox_guitest"));
    // Shown literally: names and typed texts are not markup.
    EXPECT_EQ(box.text(), QStringLiteral("ﾌｧｲﾙ <b>a&b</b> は開けません"));
    EXPECT_EQ(box.textFormat(), Qt::PlainText);
    EXPECT_EQ(box.icon(), QMessageBox::NoIcon);
    EXPECT_EQ(box.standardButtons(), QMessageBox::Ok);
    EXPECT_TRUE(box.isModal());
    const QPoint centre = QGuiApplication::primaryScreen()->geometry().center();
    EXPECT_LE((box.frameGeometry().center() - centre).manhattanLength(), 2);
    PressOk(box);
  });
  velstora::ShowMessage("ﾌｧｲﾙ <b>a&b</b> は開けません");
  EXPECT_TRUE(seen);
}

TEST(MessageBox, ErrorReportAddsAFullStopAndShowsTheStopIcon) {
  bool seen = false;
  WhenBoxOpens([&](QMessageBox& box) {
    seen = true;
    EXPECT_EQ(box.windowTitle(), QStringLiteral("widgets_msgbox_guitest"));
    EXPECT_EQ(box.text(), QStringLiteral("'abc' は整数ではありません."));
    EXPECT_EQ(box.icon(), QMessageBox::Critical);
    EXPECT_EQ(box.standardButtons(), QMessageBox::Ok);
    PressOk(box);
  });
  velstora::Guarded([] { throw EConvertError("'abc' は整数ではありません"); });
  EXPECT_TRUE(seen);
}

// How the question box of the quit command is answered, and what it returns.
struct Answer {
  const char* how;
  std::function<void(QMessageBox&)> act;
  int expected;
};

TEST(MessageBox, QuestionHasYesDefaultAndEveryWayOutButYesIsNo) {
  const Answer answers[] = {
      {"Enter", [](QMessageBox& b) { PressKey(b, Qt::Key_Return); }, IDYES},
      {"Yes", [](QMessageBox& b) { b.button(QMessageBox::Yes)->click(); }, IDYES},
      {"No", [](QMessageBox& b) { b.button(QMessageBox::No)->click(); }, IDNO},
      {"Escape", [](QMessageBox& b) { PressKey(b, Qt::Key_Escape); }, IDNO},
      {"close box", [](QMessageBox& b) { b.close(); }, IDNO},
  };
  for (const Answer& answer : answers) {
    SCOPED_TRACE(answer.how);
    bool seen = false;
    WhenBoxOpens([&](QMessageBox& box) {
      seen = true;
      EXPECT_EQ(box.windowTitle(), QStringLiteral("終了"));
      EXPECT_EQ(box.text(), QStringLiteral("作業を終了しますか？"));
      EXPECT_EQ(box.icon(), QMessageBox::Question);
      EXPECT_EQ(box.standardButtons(), QMessageBox::Yes | QMessageBox::No);
      EXPECT_EQ(box.defaultButton(), box.button(QMessageBox::Yes));
      answer.act(box);
    });
    EXPECT_EQ(ApplicationMessageBox("作業を終了しますか？", "終了", MB_YESNO | MB_ICONQUESTION),
              answer.expected);
    EXPECT_TRUE(seen);
  }
}

// A question whose Yes would lose data asks for No as its default: Enter answers No.
TEST(MessageBox, SecondDefaultButtonMakesEnterAnswerNo) {
  bool seen = false;
  WhenBoxOpens([&](QMessageBox& box) {
    seen = true;
    EXPECT_EQ(box.defaultButton(), box.button(QMessageBox::No));
    PressKey(box, Qt::Key_Return);
  });
  EXPECT_EQ(ApplicationMessageBox("書き込みますか？", "ファイル書き込み",
                                  MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2),
            IDNO);
  EXPECT_TRUE(seen);
}

TEST(MessageBox, SetUpGivesJapaneseButtonsAndFontStandIns) {
  velstora::SetUpApplication(*qApp);
  // The face the windows ask for resolves to its installed stand-in.
  EXPECT_EQ(QFontInfo(QFont(QStringLiteral("ＭＳ Ｐゴシック"))).family(),
            QStringLiteral("IPAPGothic"));
  EXPECT_EQ(QFontInfo(QFont(QStringLiteral("ＭＳ ゴシック"))).family(),
            QStringLiteral("IPAGothic"));
  WhenBoxOpens([](QMessageBox& box) {
    EXPECT_TRUE(box.button(QMessageBox::Yes)->text().startsWith(QStringLiteral("はい")));
    EXPECT_TRUE(box.button(QMessageBox::No)->text().startsWith(QStringLiteral("いいえ")));
    box.button(QMessageBox::No)->click();
  });
  EXPECT_EQ(ApplicationMessageBox("作業を終了しますか？", "終了", MB_YESNO | MB_ICONQUESTION),
            IDNO);
}

}  // namespace

// The boxes themselves are under test here: shown for real, not answered by the test hooks.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
