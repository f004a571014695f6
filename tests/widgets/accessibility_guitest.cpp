/*
 * Checks what assistive technology and tooltips get from the status bar, the tab control and the
 * panel. Each test sets a widget up through its own methods, then asks Qt for its accessible
 * interface or sends it a help event, and compares the answer with the text that was set. The
 * status bar tests share one window whose width cuts the panel off, so that elision depends on
 * what can be seen. The tests need a running QApplication, since they create widgets.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>

#include <memory>

#include "tests/support/gui.h"
#include "widgets/panel.h"
#include "widgets/statusbar.h"
#include "widgets/tabcontrol.h"

using namespace velstora::testing;

namespace {

const QString LongPath = QStringLiteral(
    "/home/player/ゲーム/とても長いフォルダーの名前/もっと長いフォルダーの名前/さらに深い所/"
    "KOUKAI2.DAT");

// A window with one status bar whose only panel, 500 wide, runs past the bar's 401. Window is a
// member, so it exists before the constructor body makes StatusBar its child, and it deletes
// StatusBar when it goes.
struct Bar {
  Bar() {
    StatusBar = new TStatusBar(&Window);
    Window.resize(401, 40);
    StatusBar->setGeometry(0, 26, 401, 14);
    StatusBar->AddPanel(500);  // wider than the window, as the editor's is
    Window.show();
  }
  QWidget Window;
  TStatusBar* StatusBar;
};

TEST(StatusBar, ALongPathIsElidedInTheMiddleAndWholeInItsTooltipAndToAScreenReader) {
  Bar bar;
  bar.StatusBar->SetPanelText(0, QStringLiteral("/short/KOUKAI2.DAT"));
  EXPECT_FALSE(bar.StatusBar->IsElided(0));
  bar.StatusBar->SetPanelText(0, LongPath);
  EXPECT_TRUE(bar.StatusBar->IsElided(0));
  // A text that would fit the panel but not the window is elided too: its end must be seen.
  QString past = QStringLiteral("/");
  while (bar.StatusBar->fontMetrics().horizontalAdvance(past) < 420) past += u'w';
  // The loop stops at the first width of 420 or more: too wide for the 401 of the bar, yet below
  // the panel's 500 as long as one letter adds less than 80.
  bar.StatusBar->SetPanelText(0, past);
  EXPECT_TRUE(bar.StatusBar->IsElided(0));
  bar.StatusBar->SetPanelText(0, LongPath);

  // The point lies inside the bar, halfway down its height of 14. sendEvent returns after the
  // event is handled, so the tooltip can be read at once, with no hovering delay.
  QHelpEvent help(QEvent::ToolTip, QPoint(50, 7), bar.StatusBar->mapToGlobal(QPoint(50, 7)));
  QApplication::sendEvent(bar.StatusBar, &help);
  EXPECT_EQ(QToolTip::text(), LongPath);
  QToolTip::hideText();

  // Qt keeps and owns the interface, so the test does not delete it.
  QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(bar.StatusBar);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->role(), QAccessible::StatusBar);
  EXPECT_EQ(reader->text(QAccessible::Name), LongPath);
  EXPECT_EQ(reader->text(QAccessible::Value), LongPath);
}

TEST(StatusBar, TheBarsOwnTooltipStaysBelowAnElidedText) {
  Bar bar;
  bar.StatusBar->setToolTip(QStringLiteral("右クリックでメニュー"));
  bar.StatusBar->SetPanelText(0, LongPath);
  QHelpEvent help(QEvent::ToolTip, QPoint(50, 7), bar.StatusBar->mapToGlobal(QPoint(50, 7)));
  QApplication::sendEvent(bar.StatusBar, &help);
  // The whole path comes first, then the bar's own tooltip on a line of its own; neither replaces
  // the other.
  EXPECT_EQ(QToolTip::text(), LongPath + QStringLiteral("\n右クリックでメニュー"));
  QToolTip::hideText();
}

TEST(TabControl, ReadsAsAPageTabListOfNamedTabsThenThePage) {
  QWidget window;
  auto* tabs = new TTabControl(&window);
  tabs->setGeometry(0, 0, 258, 206);
  const QStringList captions{QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),
                             QStringLiteral("四"), QStringLiteral("五"), QStringLiteral("六")};
  tabs->SetMultiLine(true);
  tabs->SetTabs(captions);
  tabs->SetTabIndex(2);
  auto* box = new QWidget(tabs);
  box->setAccessibleName(QStringLiteral("統制率"));
  window.show();

  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(tabs);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->role(), QAccessible::PageTabList);
  // Six tabs and the one child widget, box: tabs take indexes 0 to 5 and the page's content
  // follows at 6.
  ASSERT_EQ(list->childCount(), 7);
  for (int i = 0; i < 6; ++i) {
    QAccessibleInterface* tab = list->child(i);
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->role(), QAccessible::PageTab);
    EXPECT_EQ(tab->text(QAccessible::Name), captions[i]);
    EXPECT_EQ(tab->state().selected, i == 2) << i;
    EXPECT_EQ(tab->parent(), list);
    EXPECT_EQ(list->indexOfChild(tab), i);
    // childAt takes screen coordinates, while TabRect is in the control's own. Testing each tab's
    // centre ties the accessible hit test to the layout, and comparing pointers requires the same
    // object for a tab on every query.
    const QPoint middle = tabs->mapToGlobal(tabs->TabRect(i).center());
    EXPECT_EQ(list->childAt(middle.x(), middle.y()), tab);
  }
  EXPECT_EQ(list->child(6)->text(QAccessible::Name), QStringLiteral("統制率"));
  EXPECT_EQ(list->indexOfChild(list->child(6)), 6);
}

TEST(Panel, ItsPromptIsReadAsText) {
  TPanel panel;
  panel.SetCaption(QStringLiteral("セーブデータを読込んで下さい。"));
  QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(&panel);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->role(), QAccessible::StaticText);
  EXPECT_EQ(reader->text(QAccessible::Name), QStringLiteral("セーブデータを読込んで下さい。"));
  panel.SetCaption(QStringLiteral("セーブ番号を選択して下さい。"));
  // The interface obtained before the change is asked again, so the name has to follow the caption
  // and not be a copy taken at the first query.
  EXPECT_EQ(reader->text(QAccessible::Name), QStringLiteral("セーブ番号を選択して下さい。"));
}

}  // namespace
