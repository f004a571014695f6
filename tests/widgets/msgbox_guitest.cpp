#include "widgets/msgbox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <ostream>

#include "tests/support/gui.h"
#include "widgets/appsetup.h"
#include "widgets/errorreport.h"
#include "widgets/phrasebreak.h"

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
    // A dialog to the window manager, with nothing to minimise or maximise.
    EXPECT_EQ(box.windowType(), Qt::Dialog);
    EXPECT_FALSE(box.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    const QPoint centre = QGuiApplication::primaryScreen()->geometry().center();
    EXPECT_LE((box.frameGeometry().center() - centre).manhattanLength(), 2);
    PressOk(box);
  });
  velstora::ShowMessage("ﾌｧｲﾙ <b>a&b</b> は開けません");
  EXPECT_TRUE(seen);
}

TEST(MessageBox, StaysWithTheWindowItSpeaksFor) {
  QWidget owner;
  owner.show();
  QApplication::setActiveWindow(&owner);
  bool seen = false;
  WhenBoxOpens([&](QMessageBox& box) {
    seen = true;
    ASSERT_NE(box.windowHandle(), nullptr);
    EXPECT_EQ(box.windowHandle()->transientParent(), owner.windowHandle());
    PressOk(box);
  });
  velstora::ShowMessage("a");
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
  velstora::Guarded([] { throw standin::EConvertError("'abc' は整数ではありません"); });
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
      {"Enter", [](QMessageBox& b) { PressKey(b, Qt::Key_Return); }, standin::IDYES},
      {"Yes", [](QMessageBox& b) { b.button(QMessageBox::Yes)->click(); }, standin::IDYES},
      {"No", [](QMessageBox& b) { b.button(QMessageBox::No)->click(); }, standin::IDNO},
      {"Escape", [](QMessageBox& b) { PressKey(b, Qt::Key_Escape); }, standin::IDNO},
      {"close box", [](QMessageBox& b) { b.close(); }, standin::IDNO},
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
    EXPECT_EQ(standin::ApplicationMessageBox("作業を終了しますか？", "終了",
                                             standin::MB_YESNO | standin::MB_ICONQUESTION),
              answer.expected);
    EXPECT_TRUE(seen);
  }
}

// A question whose Yes would lose something keeps the work on Return.
TEST(MessageBox, TheSecondDefaultButtonMakesReturnAnswerNo) {
  struct Case {
    const char* what;
    int flags;
    QMessageBox::StandardButton defaultButton;
    int onReturn;
  };
  const Case cases[] = {
      {"first", standin::MB_YESNO | standin::MB_ICONQUESTION, QMessageBox::Yes, standin::IDYES},
      {"first, named", standin::MB_YESNO | standin::MB_ICONQUESTION | standin::MB_DEFBUTTON1,
       QMessageBox::Yes, standin::IDYES},
      {"second", standin::MB_YESNO | standin::MB_ICONQUESTION | standin::MB_DEFBUTTON2,
       QMessageBox::No, standin::IDNO},
      {"second, no icon", standin::MB_YESNO | standin::MB_DEFBUTTON2, QMessageBox::No,
       standin::IDNO},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const bool byReturn : {true, false}) {
      WhenBoxOpens([&](QMessageBox& box) {
        EXPECT_EQ(box.defaultButton(), box.button(c.defaultButton));
        EXPECT_TRUE(box.button(c.defaultButton)->hasFocus() ||
                    QApplication::focusWidget() == nullptr);
        if (byReturn)
          PressKey(box, Qt::Key_Return);
        else
          box.button(QMessageBox::Yes)->click();  // the other answer is still there
      });
      EXPECT_EQ(standin::ApplicationMessageBox("上書きしますか？", "確認", c.flags),
                byReturn ? c.onReturn : standin::IDYES);
    }
  }
  EXPECT_EQ(standin::MB_DEFBUTTON2,
            0x100);  // Windows' own value: flags mean the same on both systems
}

// Our messages carry file names: a line too long for the box is broken between phrases, never
// inside a word, and the box shows each line whole on the screen.
TEST(MessageBox, ALongMessageBreaksBetweenPhrasesAndEachLineIsShownWhole) {
  const std::string path = "/home/player/.local/share/games/velstora/saves/2026-spring/KOUKAI2.DAT";
  const std::string text = "ﾌｧｲﾙ " + path +
                           " は読み込んだ後で変更されています。\n書き込むと、その変更は失われます。"
                           "書き込みますか？";
  QStringList lines;
  WhenBoxOpens([&](QMessageBox& box) {
    lines = box.text().split(QLatin1Char('\n'));
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(label, nullptr);
    const QFontMetrics metrics = label->fontMetrics();
    int widest = 0;
    for (const QString& line : lines) widest = std::max(widest, metrics.horizontalAdvance(line));
    EXPECT_LE(widest, label->contentsRect().width());
    // No line of its own wrapped again by the label.
    EXPECT_LE(label->heightForWidth(label->width()), lines.size() * metrics.lineSpacing() + 4);
    EXPECT_TRUE(box.screen()->availableGeometry().contains(box.frameGeometry()));
    box.button(QMessageBox::No)->click();
  });
  standin::ApplicationMessageBox(
      text, "ファイル書き込み",
      standin::MB_YESNO | standin::MB_ICONQUESTION | standin::MB_DEFBUTTON2);
  ASSERT_GE(lines.size(), 3);  // the path makes the first line too long for one
  QString joined = lines.join(QString());
  joined.remove(QLatin1Char(' '));
  QString unbroken = QString::fromStdString(text).remove(QLatin1Char('\n'));
  unbroken.remove(QLatin1Char(' '));
  EXPECT_EQ(joined, unbroken);  // nothing lost but the blanks the breaks fall on
  for (const char* word :
       {"読み込んだ", "変更されています。", "失われます。", "書き込みますか？"}) {
    const QString whole = QString::fromUtf8(word);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [&](const QString& line) { return line.contains(whole); }))
        << word << " is broken: " << lines.join(QStringLiteral(" / ")).toStdString();
  }
}

// Where lines break, for widths that leave room for this much of the text.
TEST(PhraseBreak, BreaksAtTheLastPhraseEndThatFits) {
  QFont font(QStringLiteral("IPAPGothic"));
  font.setPixelSize(12);
  const QFontMetrics metrics(font);
  struct Case {
    const char* text;
    const char* room;  // the width of this text is the width allowed
    QStringList lines;
  };
  const auto L = [](std::initializer_list<const char*> lines) {
    QStringList list;
    for (const char* line : lines) list << QString::fromUtf8(line);
    return list;
  };
  const Case cases[] = {
      {"変更されています。", "変更されています。", L({"変更されています。"})},
      {"ﾌｧｲﾙ /a/b/KOUKAI2.DAT は読み込んだ後で変更されています。",
       "ﾌｧｲﾙ /a/b/KOUKAI2.DAT は読み込んだ後で変更",
       L({"ﾌｧｲﾙ /a/b/KOUKAI2.DAT は読み込んだ後で", "変更されています。"})},
      {"ﾌｧｲﾙ /a/b/KOUKAI2.DAT は読み込んだ後で", "ﾌｧｲﾙ /a/b/KOUKAI2.DAT は読",
       L({"ﾌｧｲﾙ /a/b/KOUKAI2.DAT は", "読み込んだ後で"})},
      // A path breaks after a folder.
      {"ﾌｧｲﾙ /home/player/saves/KOUKAI2.DAT", "ﾌｧｲﾙ /home/player/sav",
       L({"ﾌｧｲﾙ /home/player/", "saves/KOUKAI2.DAT"})},
      {"ﾌｧｲﾙ C:\\Users\\player\\saves\\KOUKAI2.DAT", "ﾌｧｲﾙ C:\\Users\\player\\sav",
       L({"ﾌｧｲﾙ C:\\Users\\player\\", "saves\\KOUKAI2.DAT"})},
      {"書き込むと、その変更は失われます。", "書き込むと、その変更は失",
       L({"書き込むと、その変更は", "失われます。"})},
      {"書き込んでいない変更があります。", "書き込んでいない変更が",
       L({"書き込んでいない変更が", "あります。"})},
      {"変更を作成できます", "変更を作成でき", L({"変更を", "作成できます"})},  // で of できる
      // A compound particle ends its phrase as one: never "…データと / して…".
      {"ﾌｧｲﾙ /a/K.DAT は短すぎるため、セーブデータとして読み込めません。",
       "ﾌｧｲﾙ /a/K.DAT は短すぎるため、セーブデータとして読",
       L({"ﾌｧｲﾙ /a/K.DAT は短すぎるため、セーブデータとして", "読み込めません。"})},
      {"ﾌｧｲﾙ /a/K.DAT は短すぎるため、セーブデータとして読み込めません。",
       "ﾌｧｲﾙ /a/K.DAT は短すぎるため、セーブデータとし",
       L({"ﾌｧｲﾙ /a/K.DAT は短すぎるため、", "セーブデータとして読み込めません。"})},
      {"このファイルでは読めません", "このファイルでは読", L({"このファイルでは", "読めません"})},
      // A blank before a compound belongs to the word before it.
      {"ﾌｧｲﾙ /a/K.DAT として", "ﾌｧｲﾙ /a/K.DAT と", L({"ﾌｧｲﾙ /a/", "K.DAT として"})},
      // No phrase end: cut where it must be, never before what may not start a line.
      {"かきこみます。", "かきこみます", L({"かきこみま", "す。"})},
      // Breaks of its own stay.
      {"一\n二", "一二", L({"一", "二"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const int width = metrics.horizontalAdvance(QString::fromUtf8(c.room));
    EXPECT_EQ(velstora::BreakAtPhrases(QString::fromUtf8(c.text), metrics, width)
                  .split(QLatin1Char('\n')),
              c.lines);
  }
}

TEST(MessageBox, SetUpGivesJapaneseButtonsAndFontStandIns) {
  velstora::SetUpApplication(*qApp);
  // The face the windows ask for resolves to its installed stand-in.
  EXPECT_EQ(QFontInfo(QFont(QStringLiteral("ＭＳ Ｐゴシック"))).family(),
            QStringLiteral("IPAPGothic"));
  EXPECT_EQ(QFontInfo(QFont(QStringLiteral("ＭＳ ゴシック"))).family(),
            QStringLiteral("IPAGothic"));
  // Read when Qt first asks for one of its texts; the layout still runs left to right.
  EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
  WhenBoxOpens([](QMessageBox& box) {
    EXPECT_TRUE(box.button(QMessageBox::Yes)->text().startsWith(QStringLiteral("はい")));
    EXPECT_TRUE(box.button(QMessageBox::No)->text().startsWith(QStringLiteral("いいえ")));
    box.button(QMessageBox::No)->click();
  });
  EXPECT_EQ(standin::ApplicationMessageBox("作業を終了しますか？", "終了",
                                           standin::MB_YESNO | standin::MB_ICONQUESTION),
            standin::IDNO);
}

}  // namespace

// The boxes themselves are under test here: shown for real, not answered by the test hooks.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
