/*
 * Checks the window that lists earlier states of the save file: what it lists and compares, how a
 * restore goes and how it is opened. A write keeps the file as it was before as a numbered
 * generation, so three writes leave generations 1 to 3 and the newest bytes in the file itself.
 * Differences are counted against what the editor window shows, typed values included. The history
 * is modal, so the tests hand over the code that inspects it before the key or action that opens
 * it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "editor/historywindow.h"
#include "tests/editor/savefixture.h"
#include "widgets/msgbox_testhelper.h"
#include "widgets/statusbar.h"

using namespace velstora::testing;

namespace {

QString Q(const char* utf8) {
  return QString::fromUtf8(utf8);
}

class HistoryInTheWindow : public OpenSave {
 protected:
  // Three writes: 統制率, then 航海術, then 知識 of the first character.
  void WriteThreeTimes() {
    // Generation 1 keeps the original bytes, generation 2 the 50, generation 3 the 50 and 60; the
    // file ends with all three. The counts expected in the tests rest on this order.
    for (const auto& [edit, text] : {std::pair{Window->Edit1, "50"}, std::pair{Window->Edit2, "60"},
                                     std::pair{Window->Edit3, "70"}}) {
      Type(edit, QString::fromUtf8(text));
      WriteExpectingSuccess();
    }
  }

  // Opens the history with Ctrl+H and runs look on it while it is shown; then closes it.
  void WithHistory(const std::function<void(velstora::HistoryWindow&)>& look) {
    bool looked = false;
    // keyClick returns only once the modal window is closed, so both paths through this handler
    // must close it, also when the window is of another kind; otherwise the test would hang.
    WhenModalShown([&](QWidget* modal) {
      auto* window = qobject_cast<velstora::HistoryWindow*>(modal);
      looked = true;
      if (window == nullptr) {
        ADD_FAILURE() << "no history window";
        modal->close();
        return;
      }
      // A failed ASSERT inside look returns from look alone, so the window is still closed on the
      // next line.
      look(*window);
      window->CloseButton->click();
    });
    QTest::keyClick(Window->Edit1, Qt::Key_H, Qt::ControlModifier);
    EXPECT_TRUE(looked);
  }

  // A column's texts from the top, joined by "|".
  static QString Column(const QTreeWidget* list, int column) {
    QStringList texts;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
      texts << list->topLevelItem(row)->text(column);
    return texts.join(QLatin1Char('|'));
  }

  static QStringList Lines(const QListWidget* list) {
    QStringList texts;
    for (int row = 0; row < list->count(); ++row) texts << list->item(row)->text();
    return texts;
  }
};

TEST_F(HistoryInTheWindow, ListsTheGenerationsNewestFirstAndWhatEachDiffersIn) {
  WriteThreeTimes();
  Type(Window->Edit4, QStringLiteral("80"));  // not yet stored: the window compares what it shows
  WithHistory([&](velstora::HistoryWindow& history) {
    EXPECT_EQ(history.windowTitle(), Q("セーブデータの履歴"));
    const QTreeWidget* list = history.GenerationList;
    EXPECT_EQ(Column(list, 0), QStringLiteral("3|2|1"));
    EXPECT_EQ(Column(list, 2), QStringLiteral("306700|306700|306700"));
    // The window shows 50, 60, 70 and 80. Generation 3 lacks the 70 and the 80, generation 2 the
    // 60 as well, generation 1 all four: 2, 3 and 4.
    EXPECT_EQ(Column(list, 3), QStringLiteral("2|3|4"));
    EXPECT_EQ(Column(list, 4), QStringLiteral("||original"));
    EXPECT_EQ(Column(list, 1).count(QLatin1Char('/')), 6);  // three dates

    list->topLevelItem(2)->setSelected(true);
    history.GenerationList->setCurrentItem(list->topLevelItem(2));
    // Row 2 is generation 1. Each line gives the window's value first and the generation's after
    // the arrow, so it reads as what a restore would do.
    EXPECT_EQ(Lines(history.DifferenceList),
              (QStringList{Q("セーブ番号 3、ジョアン、統制率：50 → 1"),
                           Q("セーブ番号 3、ジョアン、航海術：60 → 2"),
                           Q("セーブ番号 3、ジョアン、知識：70 → 3"),
                           Q("セーブ番号 3、ジョアン、直感：80 → 4")}));
  });
  EXPECT_EQ(Window->Edit4->text(), QStringLiteral("80"));  // looking changes nothing
  EXPECT_EQ(Window->size(), QSize(401, 311));
}

TEST_F(HistoryInTheWindow, RestoresTheOriginalAfterAskingAboutUnwrittenEditsAndSaysWhatUndoesIt) {
  WriteThreeTimes();
  const auto written = ReadBytes(SavePath);
  Type(Window->Edit5, QStringLiteral("99"));
  WithHistory([&](velstora::HistoryWindow& history) {
    history.GenerationList->setCurrentItem(history.GenerationList->topLevelItem(2));
    // No to the question keeps the edits and the file.
    velstora::testhooks::SetNextAnswer(standin::IDNO);
    history.RestoreButton->click();
    auto boxes = velstora::testhooks::TakeAnsweredBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Flags & standin::MB_DEFMASK, standin::MB_DEFBUTTON2);
    EXPECT_EQ(ReadBytes(SavePath), written);
    EXPECT_EQ(Window->Edit5->text(), QStringLiteral("99"));

    velstora::testhooks::SetNextAnswer(standin::IDYES);
    history.RestoreButton->click();
    EXPECT_EQ(velstora::testhooks::TakeAnsweredBoxes().size(), 1u);
    EXPECT_EQ(ReadBytes(SavePath), Original);
    // The file as it was is generation 4, the one that undoes the restore.
    EXPECT_TRUE(history.Message->text().contains(Q("（番号 4）")))
        << history.Message->text().toStdString();
    EXPECT_EQ(Column(history.GenerationList, 0), QStringLiteral("4|3|2|1"));
    // The window now shows the original, so the counts turn round: generation 4 holds 50, 60 and
    // 70 and differs in 3 values, generation 1 in none.
    EXPECT_EQ(Column(history.GenerationList, 3), QStringLiteral("3|2|1|0"));
  });
  // The window shows the restored save as the open one, with nothing unwritten.
  for (std::size_t field = 0; field < 9; ++field)
    EXPECT_EQ(Edits()[field]->text(), QString::number(field + 1));
  EXPECT_FALSE(Window->HasUnwrittenEdits());
  EXPECT_TRUE(Window->StatusBar1->Note().isEmpty());
  WriteExpectingSuccess();  // the restored file is the one read: no question of a change
}

TEST_F(HistoryInTheWindow, ADamagedGenerationIsShownAsSuchAndNotRestored) {
  WriteThreeTimes();
  const auto written = ReadBytes(SavePath);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(Data.App()))
    if (entry.path().filename().string().rfind("000001-", 0) == 0) {
      auto bytes = ReadBytes(entry.path());
      // Flipping every bit changes the byte whatever it was, while the length of the file stays
      // the same.
      bytes[10] ^= 0xFF;
      WriteBytes(entry.path(), bytes);
    }
  WithHistory([&](velstora::HistoryWindow& history) {
    // Nothing is typed after the writes, so generation 3 differs by the 70 and generation 2 by the
    // 60 and 70; the damaged one keeps its row but gets no count.
    EXPECT_EQ(Column(history.GenerationList, 3), QStringLiteral("1|2|-"));
    history.GenerationList->setCurrentItem(history.GenerationList->topLevelItem(2));
    ASSERT_EQ(history.DifferenceList->count(), 1);
    const QString damaged = history.DifferenceList->item(0)->text();
    // Lines of real differences begin with this prefix, so the single line must be a message
    // instead; the restore button repeats it and leaves the file as it is.
    EXPECT_FALSE(damaged.startsWith(Q("セーブ番号")));
    history.RestoreButton->click();
    EXPECT_EQ(history.Message->text(), damaged);
  });
  EXPECT_EQ(ReadBytes(SavePath), written);
}

TEST_F(HistoryInTheWindow, OpensFromTheContextMenuOfTheWindowAndItsStatusBar) {
  EXPECT_TRUE(Window->StatusBar1->toolTip().contains(Q("Ctrl+H")));
  for (const auto reason : {QContextMenuEvent::Mouse, QContextMenuEvent::Keyboard}) {
    QContextMenuEvent event(reason, QPoint(5, 5), Window->StatusBar1->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(Window->StatusBar1, &event);
    ASSERT_TRUE(WaitFor([&] { return QApplication::activePopupWidget() == Window->ContextMenu; }));
    EXPECT_TRUE(Window->HistoryAction->isEnabled());
    // Closed before the next round, which would otherwise find this popup still active and pass
    // without a new one.
    Window->ContextMenu->close();
  }
  // In a box, the Menu key shows the box's editing menu with the window's undo and the history.
  QContextMenuEvent inBox(QContextMenuEvent::Keyboard, QPoint(5, 5),
                          Window->Edit1->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(Window->Edit1, &inBox);
  ASSERT_TRUE(WaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }));
  auto* boxMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  EXPECT_NE(boxMenu, Window->ContextMenu);
  const QList<QAction*> entries = boxMenu->actions();
  EXPECT_TRUE(entries.contains(Window->HistoryAction));
  EXPECT_EQ(entries.value(0), Window->UndoAction);
  // The box's own undo and redo are gone: the entries that remain are the box's cut, copy ...
  const auto undoOfTheBox = [this](QAction* action) {
    // The box's undo is recognised by the shortcut at the end of its text, which does not depend
    // on the language of the label; the window's own undo is left out by pointer.
    return action != Window->UndoAction &&
           action->text().endsWith(
               QKeySequence(QKeySequence::Undo).toString(QKeySequence::NativeText));
  };
  EXPECT_EQ(std::count_if(entries.begin(), entries.end(), undoOfTheBox), 0);
  boxMenu->close();

  bool opened = false;
  WhenModalShown([&](QWidget* modal) {
    opened = qobject_cast<velstora::HistoryWindow*>(modal) != nullptr;
    modal->close();
  });
  Window->HistoryAction->trigger();
  EXPECT_TRUE(opened);
}

TEST_F(HistoryInTheWindow, ASaveNeverWrittenHasNoHistoryYetAndNothingToRestore) {
  WithHistory([&](velstora::HistoryWindow& history) {
    EXPECT_EQ(history.GenerationList->topLevelItemCount(), 0);
    EXPECT_FALSE(history.RestoreButton->isEnabled());
    EXPECT_TRUE(history.Message->text().contains(Q("履歴はまだありません")));
  });
}

// Uses no fixture, so the window has no save open. The key is sent only once the window is active,
// as shortcuts need, and the answer is queued first, since the box appears while the key is
// handled.
TEST(HistoryWithoutASave, AsksForASaveFirst) {
  TForm1 window;
  window.show();
  window.activateWindow();
  ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &window; }));
  velstora::testhooks::SetNextAnswer(standin::IDOK);
  QTest::keyClick(&window, Qt::Key_H, Qt::ControlModifier);
  EXPECT_EQ(AnsweredTexts(), (std::vector<std::string>{"セーブデータを読込んで下さい。"}));
}

}  // namespace
