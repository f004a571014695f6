#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListView>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/gui.h"
#include "tests/support/tempdir.h"
#include "widgets/edit.h"
#include "widgets/opendialog.h"
#include "widgets/opendialog_testhelper.h"
#include "widgets/radiogroup.h"
#include "widgets/tabcontrol.h"
#include "widgets/updown.h"

using namespace velstora::testing;

namespace {

struct UpDownFixture : ::testing::Test {
  QWidget Window;
  QLineEdit* Edit = new QLineEdit(&Window);
  TUpDown* UpDown = new TUpDown(&Window);
  QToolButton* Up = UpDown->findChild<QToolButton*>(QStringLiteral("up"));
  QToolButton* Down = UpDown->findChild<QToolButton*>(QStringLiteral("down"));
  UpDownFixture() { UpDown->SetAssociate(Edit); }
};

TEST_F(UpDownFixture, StepsWithinZeroToOneHundredAndStopsAtBothEnds) {
  EXPECT_EQ(Edit->text(), QStringLiteral("0"));
  Click(Down);
  EXPECT_EQ(Edit->text(), QStringLiteral("0"));
  for (int i = 0; i < 105; ++i) Click(Up);
  EXPECT_EQ(Edit->text(), QStringLiteral("100"));
  EXPECT_EQ(UpDown->Position(), 100);
  for (int i = 0; i < 105; ++i) Click(Down);
  EXPECT_EQ(Edit->text(), QStringLiteral("0"));
}

// Where a step starts and where it goes: from the number the box shows, in any form a store
// reads, within 0 to 100, and never against the arrow.
TEST_F(UpDownFixture, StepsFromTheNumberTheBoxShowsAndNeverAgainstTheArrow) {
  struct Case {
    const char* shown;
    const char* afterUp;
    const char* afterDown;
  };
  const Case cases[] = {
      {"42", "43", "41"},
      {"0", "1", "0"},       // Down at the low end: nothing changes
      {"100", "100", "99"},  // Up at the high end: nothing changes
      {"99", "100", "98"},
      {"1", "2", "0"},
      {"-82", "0", "-82"},  // below the range: Up comes to its end, Down stays
      {"-1", "0", "-1"},
      {"120", "120", "100"},  // above it: Up stays, Down comes to its end
      {"101", "101", "100"},
      {"$1F", "32", "30"},  // hexadecimal, as a store reads it
      {"x1f", "32", "30"},
      {"0x64", "0x64", "99"},           // 100: Up leaves the text as it was
      {"$FF", "$FF", "100"},            // 255
      {"$FFFFFFFF", "0", "$FFFFFFFF"},  // -1
      {"+7", "8", "6"},
      {" 7 ", "8", "6"},  // blanks around it, as a store trims them
      {"007", "8", "6"},
      {"abc", "1", "abc"},  // no number: from 0
      {"", "1", ""},
      {"1 2", "1", "1 2"},
      {"2147483647", "2147483647", "100"},
      {"-2147483647", "0", "-2147483647"},
  };
  for (const Case& c : cases) {
    for (const bool up : {true, false}) {
      for (const bool byKey : {false, true}) {
        SCOPED_TRACE(std::string(c.shown) + (up ? " up" : " down") + (byKey ? " key" : " click"));
        Type(Edit, QString::fromUtf8(c.shown));
        EXPECT_EQ(Edit->text(), QString::fromUtf8(c.shown));  // typing is not limited
        if (byKey)
          Key(Edit, up ? Qt::Key_Up : Qt::Key_Down);
        else
          Click(up ? Up : Down);
        EXPECT_EQ(Edit->text(), QString::fromUtf8(up ? c.afterUp : c.afterDown));
      }
    }
  }
  UpDown->ArrowKeys = false;
  Type(Edit, QStringLiteral("7"));
  Key(Edit, Qt::Key_Up);
  EXPECT_EQ(Edit->text(), QStringLiteral("7"));
}

// Held down, the button steps at once, waits, then repeats ever faster, as a spin box does.
TEST_F(UpDownFixture, AHeldButtonRepeatsFasterTheLongerItIsHeld) {
  Window.show();
  QElapsedTimer clock;
  std::vector<qint64> steps;
  QObject::connect(Edit, &QLineEdit::textChanged, [&] { steps.push_back(clock.elapsed()); });
  clock.start();
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), Up->mapToGlobal(QPointF(2, 2)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Up, &press);
  EXPECT_EQ(steps.size(), 1u) << "no step on the press itself";
  WaitFor([&] { return steps.size() >= 40; }, 10000);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), Up->mapToGlobal(QPointF(2, 2)),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(Up, &release);
  ASSERT_GE(steps.size(), 40u);
  const qint64 firstRepeat = steps[2] - steps[1];
  const qint64 lastTen = (steps[39] - steps[29]) / 10;
  EXPECT_LT(lastTen * 2, firstRepeat)
      << "first repeat " << firstRepeat << " ms, late ones " << lastTen << " ms";
  // Let go, it stops.
  const std::size_t held = steps.size();
  QElapsedTimer after;
  after.start();
  WaitFor([&] { return after.elapsed() > 300; });
  EXPECT_EQ(steps.size(), held);
}

TEST_F(UpDownFixture, WrapGoesOnFromTheOtherEnd) {
  UpDown->Wrap = true;
  UpDown->SetPosition(100);
  Click(Up);
  EXPECT_EQ(Edit->text(), QStringLiteral("0"));
  Click(Down);
  EXPECT_EQ(Edit->text(), QStringLiteral("100"));
}

TEST(RadioGroup, NoneChosenAtFirstAndClickRunsOnlyForTheUsersNewChoice) {
  TRadioGroup group;
  group.resize(385, 34);
  group.SetColumns(10);
  QStringList items;
  for (int i = 1; i <= 10; ++i) items << QString::number(i);
  group.SetItems(items);
  int clicks = 0;
  QObject::connect(&group, &TRadioGroup::Click, [&] { ++clicks; });
  EXPECT_EQ(group.ItemIndex(), -1);
  for (int i = 0; i < 10; ++i) EXPECT_FALSE(group.Button(i)->isChecked());

  group.SetItemIndex(3);
  EXPECT_TRUE(group.Button(3)->isChecked());
  EXPECT_EQ(clicks, 0);

  Click(group.Button(5));
  EXPECT_EQ(group.ItemIndex(), 5);
  EXPECT_EQ(clicks, 1);
  Click(group.Button(5));  // already chosen
  EXPECT_EQ(clicks, 1);

  group.SetItemIndex(-1);
  EXPECT_EQ(group.ItemIndex(), -1);
  for (int i = 0; i < 10; ++i) EXPECT_FALSE(group.Button(i)->isChecked());
  EXPECT_EQ(clicks, 1);

  // Ten columns in one row, each caption inside the group.
  for (int i = 0; i < 10; ++i) {
    EXPECT_TRUE(group.rect().contains(group.Button(i)->geometry())) << i;
    if (i > 0) {
      EXPECT_GT(group.Button(i)->x(), group.Button(i - 1)->x());
    }
    EXPECT_EQ(group.Button(i)->y(), group.Button(0)->y());
  }
}

TEST(RadioGroup, ArrowKeysChooseTheNextItem) {
  TRadioGroup group;
  group.resize(385, 34);
  group.SetColumns(10);
  group.SetItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
  group.show();
  group.activateWindow();
  ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &group; }));
  group.setFocus();
  ASSERT_TRUE(WaitFor([&] { return group.Button(0)->hasFocus(); }));
  int clicks = 0;
  QObject::connect(&group, &TRadioGroup::Click, [&] { ++clicks; });
  Key(group.Button(0), Qt::Key_Right);
  EXPECT_EQ(group.ItemIndex(), 1);
  EXPECT_EQ(clicks, 1);
  Key(group.Button(1), Qt::Key_Right);
  EXPECT_EQ(group.ItemIndex(), 2);
  EXPECT_EQ(clicks, 2);
}

QStringList Characters() {
  return {QString::fromUtf8("ジョアン"), QString::fromUtf8("カタリーナ"),
          QString::fromUtf8("オットー"), QString::fromUtf8("エルネスト"),
          QString::fromUtf8("ピエトロ"), QString::fromUtf8("アル")};
}

struct TabFixture : ::testing::Test {
  TTabControl Tabs;
  int Changes = 0;
  TabFixture() {
    QObject::connect(&Tabs, &TTabControl::Change, [this] { ++Changes; });
    QFont font = Tabs.font();
    font.setPixelSize(15);
    Tabs.setFont(font);
    Tabs.resize(258, 206);
    Tabs.SetMultiLine(true);
    Tabs.SetTabs(Characters());
  }
};

TEST_F(TabFixture, AllTabsVisibleAtOnceInRowsAboveThePage) {
  for (int chosen = 0; chosen < 6; ++chosen) {
    SCOPED_TRACE(chosen);
    Tabs.SetTabIndex(chosen);
    QRegion covered;
    for (int i = 0; i < 6; ++i) {
      const QRect tab = Tabs.TabRect(i);
      EXPECT_TRUE(Tabs.rect().contains(tab)) << i;
      EXPECT_TRUE(covered.intersected(tab).isEmpty()) << i;
      EXPECT_LE(tab.bottom(), Tabs.DisplayRect().top());
      EXPECT_GE(tab.width(), Tabs.fontMetrics().horizontalAdvance(Tabs.Tabs()[i])) << i;
      covered += tab;
    }
    // The chosen tab's row lies next to the page.
    EXPECT_EQ(Tabs.TabRect(chosen).bottom() + 1, Tabs.DisplayRect().top());
  }
  EXPECT_NE(Tabs.TabRect(5).top(), Tabs.TabRect(0).top());  // more than one row
  EXPECT_EQ(Changes, 0);                                    // set from code
}

// Changed while hidden (as the editor's is until a file is read), it lays out as one changed
// while shown: a new font, size and chosen tab all count.
TEST_F(TabFixture, ChangedWhileHiddenItShowsTheSameTabsAsOneChangedWhileShown) {
  TTabControl shown;
  shown.setFont(Tabs.font());
  shown.resize(Tabs.size());
  shown.SetMultiLine(true);
  shown.SetTabs(Characters());
  shown.show();
  Tabs.hide();
  for (TTabControl* tabs : {&Tabs, &shown}) {
    QFont font = tabs->font();
    font.setPixelSize(12);
    tabs->setFont(font);
    tabs->resize(200, 206);
    tabs->SetTabIndex(4);
  }
  Tabs.show();
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Tabs.TabRect(i), shown.TabRect(i)) << i;
  EXPECT_EQ(Tabs.DisplayRect(), shown.DisplayRect());
}

TEST_F(TabFixture, ChangeRunsOnlyWhenTheUserChoosesAnotherTab) {
  Click(&Tabs, Tabs.TabRect(3).center());
  EXPECT_EQ(Tabs.TabIndex(), 3);
  EXPECT_EQ(Changes, 1);
  Click(&Tabs, Tabs.TabRect(3).center());
  EXPECT_EQ(Changes, 1);
  Key(&Tabs, Qt::Key_Right);
  EXPECT_EQ(Tabs.TabIndex(), 4);
  Key(&Tabs, Qt::Key_Left);
  Key(&Tabs, Qt::Key_Left);
  EXPECT_EQ(Tabs.TabIndex(), 2);
  EXPECT_EQ(Changes, 4);
  Key(&Tabs, Qt::Key_Home);
  Key(&Tabs, Qt::Key_Left);  // nothing before the first
  EXPECT_EQ(Tabs.TabIndex(), 0);
  EXPECT_EQ(Changes, 5);
  Tabs.SetTabIndex(5);
  EXPECT_EQ(Changes, 5);
}

// Types the name into the real dialog's name field and presses Enter, as a user does.
void ChooseInDialog(QWidget* modal, const QString& path) {
  auto* name = modal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(name, nullptr);
  // The dialog follows typing only while its name field has the focus.
  modal->activateWindow();
  name->setFocus();
  WaitFor([name] { return name->hasFocus(); }, 2000);
  Type(name, path);
  Key(name, Qt::Key_Return);
}

TEST(OpenDialog, ListsTheSaveFileWhateverItsCaseAndAcceptsANameThatDoesNotExist) {
  const TempDir dir;
  for (const char* name : {"KOUKAI2.DAT", "koukai2.dat", "OTHER.DAT"}) std::ofstream(dir / name);
  TOpenDialog dialog;
  dialog.Filter = "セーブデータ（KOUKAI2.DAT）|koukai2.dat";
  dialog.FileName = dir / "KOUKAI2.DAT";
  QStringList listed;
  WhenModalShown([&](QWidget* modal) {
    auto* files = modal->findChild<QListView*>(QStringLiteral("listView"));
    ASSERT_NE(files, nullptr);
    EXPECT_TRUE(WaitFor([&] {
      listed.clear();
      const QModelIndex root = files->rootIndex();
      for (int row = 0; row < files->model()->rowCount(root); ++row)
        listed << files->model()->index(row, 0, root).data().toString();
      return listed.size() >= 2;
    }));
    ChooseInDialog(modal, QString::fromStdString(dir / "new"));
  });
  EXPECT_TRUE(dialog.Execute());
  listed.sort();
  EXPECT_EQ(listed, (QStringList{QStringLiteral("KOUKAI2.DAT"), QStringLiteral("koukai2.dat")}));
  EXPECT_EQ(dialog.FileName, dir / "new");

  WhenModalShown([](QWidget* modal) { Key(modal, Qt::Key_Escape); });
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(dialog.FileName, dir / "new");
}

// With no folder in the name: the folder last used, else the home folder, never the current one.
TEST(OpenDialog, OpensInItsInitialFolderOrTheHomeFolderWideEnoughForItsColumns) {
  const TempDir dir;
  struct Case {
    std::string initialDir;
    QString expected;
  };
  for (const Case& c : std::vector<Case>{{"", QDir::homePath()},
                                         {dir.path().string(), QString::fromStdString(dir.path())},
                                         {dir / "gone", QDir::homePath()}}) {
    SCOPED_TRACE(c.initialDir);
    TOpenDialog dialog;
    dialog.InitialDir = c.initialDir;
    QString opened;
    int width = 0;
    WhenModalShown([&](QWidget* modal) {
      auto* files = qobject_cast<QFileDialog*>(modal);
      ASSERT_NE(files, nullptr);
      opened = files->directory().absolutePath();
      width = modal->width();
      Key(modal, Qt::Key_Escape);
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(opened, QDir(c.expected).absolutePath());
    EXPECT_EQ(QString::fromStdString(velstora::testhooks::LastDialogFolder()),
              QDir(c.expected).absolutePath());
    EXPECT_GE(width, 640);
  }
}

// The folders saves were read from, in the side bar below the system's places and in the history;
// a folder that is gone is left out.
TEST(OpenDialog, OffersTheRecentFoldersInItsSideBarAndHistory) {
  const TempDir dir;
  for (const char* folder : {"new", "old"}) std::filesystem::create_directory(dir.path() / folder);
  TOpenDialog dialog;
  dialog.RecentFolders = {dir / "new", dir / "gone", dir / "old"};
  QList<QUrl> places;
  QStringList history;
  WhenModalShown([&](QWidget* modal) {
    auto* files = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(files, nullptr);
    places = files->sidebarUrls();
    history = files->history();
    Key(modal, Qt::Key_Escape);
  });
  EXPECT_FALSE(dialog.Execute());
  const QUrl newer = QUrl::fromLocalFile(QString::fromStdString(dir / "new"));
  const QUrl older = QUrl::fromLocalFile(QString::fromStdString(dir / "old"));
  ASSERT_GE(places.size(), 3);
  EXPECT_EQ(places.mid(places.size() - 2), (QList<QUrl>{newer, older}));
  EXPECT_TRUE(history.contains(QString::fromStdString(dir / "new")));
  EXPECT_TRUE(history.contains(QString::fromStdString(dir / "old")));
  EXPECT_FALSE(history.contains(QString::fromStdString(dir / "gone")));
}

// The detail view as it opens: every text Japanese, and the size, type and date shown whole.
TEST(OpenDialog, ItsDetailViewIsJapaneseAndShowsEveryColumnWhole) {
  const TempDir dir;
  std::ofstream(dir / "KOUKAI2.DAT") << std::string(340000, '\0');
  std::filesystem::create_directory(dir.path() / "セーブ");
  TOpenDialog dialog;
  dialog.Filter = "セーブデータ（KOUKAI2.DAT）|koukai2.dat";
  dialog.InitialDir = dir.path().string();
  std::vector<QStringList> rows;
  QStringList headers;
  WhenModalShown([&](QWidget* modal) {
    auto* view = modal->findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(view, nullptr);
    const QModelIndex root = view->rootIndex();
    EXPECT_TRUE(WaitFor([&] { return view->model()->rowCount(root) == 2; }));
    for (int column = 0; column < 4; ++column)
      headers << view->model()->headerData(column, Qt::Horizontal).toString();
    for (int row = 0; row < view->model()->rowCount(root); ++row) {
      QStringList texts;
      for (int column = 0; column < 4; ++column) {
        const QString text = view->model()->index(row, column, root).data().toString();
        texts << text;
        // Whole: the text and the view's margins inside the column.
        EXPECT_LE(view->fontMetrics().horizontalAdvance(text) + 8,
                  view->header()->sectionSize(column))
            << text.toStdString();
      }
      rows.push_back(texts);
    }
    EXPECT_TRUE(modal->screen()->availableGeometry().contains(modal->frameGeometry()));
    Key(modal, Qt::Key_Escape);
  });
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(headers, (QStringList{QString::fromUtf8("名前"), QString::fromUtf8("サイズ"),
                                  QString::fromUtf8("タイプ"), QString::fromUtf8("更新日")}));
  ASSERT_EQ(rows.size(), 2u);
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows[0][0], QStringLiteral("KOUKAI2.DAT"));
  EXPECT_EQ(rows[0][1], QStringLiteral("333 KB"));  // 332.03 KiB, as whole kilobytes
  EXPECT_EQ(rows[0][2], QString::fromUtf8("DAT ファイル"));
  const QRegularExpression date(QStringLiteral("^\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d$"));
  EXPECT_TRUE(date.match(rows[0][3]).hasMatch()) << rows[0][3].toStdString();
  EXPECT_EQ(rows[1][0], QString::fromUtf8("セーブ"));
  EXPECT_EQ(rows[1][1], QString());
  EXPECT_EQ(rows[1][2], QString::fromUtf8("フォルダー"));
  EXPECT_TRUE(date.match(rows[1][3]).hasMatch()) << rows[1][3].toStdString();
}

}  // namespace

// A narrow box never hides the sign or a digit: "-128" must not read as "128".
TEST(Edit, ShrinksItsTextToKeepItWhollyInViewAndGrowsBackWhenItFits) {
  QWidget window;
  TEdit edit(&window);
  QFont design(QStringLiteral("IPAPGothic"));
  design.setPixelSize(15);
  edit.SetDesignFont(design);
  edit.setGeometry(0, 0, 32, 23);
  edit.setTextMargins(-2, 0, -2, 0);
  const int room = edit.contentsRect().width();
  for (const char* text : {"-128", "-56", "100", "$7F"}) {
    edit.setText(QString::fromLatin1(text));
    EXPECT_LE(QFontMetrics(edit.font()).horizontalAdvance(edit.text()), room) << text;
  }
  edit.setText(QStringLiteral("0"));
  EXPECT_EQ(edit.font().pixelSize(), 15);
}

// What a Japanese input method types for ASCII is taken as that ASCII, however it arrives.
TEST(Edit, TakesFullWidthFormsAsTheirHalfWidthFormsAsTheyAreTyped) {
  QWidget window;
  TEdit edit(&window);
  window.show();
  edit.setFocus();

  struct Case {
    const char* typed;
    const char* shown;
  };
  const Case cases[] = {
      {"１２", "12"},    {"－５", "-5"},    {"−５", "-5"},  {"＋７", "+7"},
      {"＄１Ｆ", "$1F"}, {"ｘ１ｆ", "x1f"}, {"　９", " 9"}, {"統制率", "統制率"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const QString typed = QString::fromUtf8(c.typed);
    const QString shown = QString::fromUtf8(c.shown);

    // Key by key, as a keyboard layout gives them.
    edit.clear();
    for (const QChar ch : typed) Key(&edit, Qt::Key_unknown, Qt::NoModifier, QString(ch));
    EXPECT_EQ(edit.text(), shown);
    EXPECT_EQ(edit.cursorPosition(), shown.size());

    // Committed at once by an input method, in the middle of what is there.
    edit.setText(QStringLiteral("[]"));
    edit.setCursorPosition(1);
    QInputMethodEvent commit;
    commit.setCommitString(typed);
    QApplication::sendEvent(&edit, &commit);
    EXPECT_EQ(edit.text(), QStringLiteral("[") + shown + QStringLiteral("]"));
    EXPECT_EQ(edit.cursorPosition(), 1 + shown.size());

    // Pasted, or set by the program.
    edit.setText(typed);
    EXPECT_EQ(edit.text(), shown);
  }
  EXPECT_TRUE(edit.hasAcceptableInput());

  // The input method is asked for Latin input.
  const auto hints = static_cast<Qt::InputMethodHints>(edit.inputMethodQuery(Qt::ImHints).toInt());
  EXPECT_TRUE(hints.testFlag(Qt::ImhPreferLatin));
  EXPECT_TRUE(hints.testFlag(Qt::ImhNoPredictiveText));
}
