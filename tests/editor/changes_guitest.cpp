/*
 * Types, clicks and presses keys in the editor window, then checks the marks on changed values,
 * undo and redo across records, and the handling of numbers that do not fit a byte. A typed value
 * stays in its edit box until a change of tab or slot stores it into the in-memory image; a write
 * takes it to the file. Answers to message boxes are queued before the action that raises them,
 * because the box is answered while that action runs.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QRadioButton>
#include <QTest>

#include <string>
#include <vector>

#include "tests/editor/savefixture.h"
#include "widgets/msgbox_testhelper.h"
#include "widgets/statusbar.h"

using namespace velstora::testing;

namespace {

QString Q(const char* utf8) {
  return QString::fromUtf8(utf8);
}

class ChangesInTheWindow : public OpenSave {
 protected:
  // Compares with the application's default background for the widget, so the check holds for
  // whatever colour the mark uses.
  bool BoxMarked(const TEdit* edit) const {
    return edit->palette().color(QPalette::Base) !=
           QApplication::palette(edit).color(QPalette::Base);
  }
  bool SlotMarked(int slot) const { return Window->RadioGroup1->Button(slot)->font().underline(); }
  QStringList SlotCaptions() const {
    QStringList captions;
    for (int slot = 0; slot < 10; ++slot) captions << Window->RadioGroup1->Button(slot)->text();
    return captions;
  }
  void Press(int key, Qt::KeyboardModifiers modifiers) {
    Window->Edit1->setFocus();
    QTest::keyClick(Window->Edit1, key, modifiers);
  }
  // Reads the original byte as signed, as the boxes are expected to show it: 0x80 gives -128.
  QString Shown(int character, int slot, std::size_t field) const {
    return QString::number(static_cast<signed char>(Original[At(character, slot, field)]));
  }
};

TEST_F(ChangesInTheWindow, WhatDiffersFromTheFileIsMarkedUntilItIsWritten) {
  const QStringList captions = SlotCaptions();
  const QStringList tabs = Window->TabControl1->Tabs();
  EXPECT_TRUE(Window->StatusBar1->Note().isEmpty());

  Type(Window->Edit2, QStringLiteral("77"));
  EXPECT_TRUE(BoxMarked(Window->Edit2));
  EXPECT_TRUE(Window->Edit2->toolTip().contains(Q("ファイルの値は 2 です")));
  EXPECT_FALSE(BoxMarked(Window->Edit1));
  EXPECT_TRUE(SlotMarked(Slot));
  EXPECT_FALSE(SlotMarked(Slot + 1));
  EXPECT_TRUE(Window->TabControl1->Marked(0));
  EXPECT_FALSE(Window->StatusBar1->Note().isEmpty());

  // Stored into the image by a move, the change still shows on its tab and slot.
  ChooseTab(1);
  // Edit2 now shows the second character's value, which matches the file, so the box loses its
  // mark while the first tab keeps its own.
  EXPECT_FALSE(BoxMarked(Window->Edit2));
  EXPECT_TRUE(Window->TabControl1->Marked(0));
  EXPECT_FALSE(Window->TabControl1->Marked(1));
  Click(Window->RadioGroup1->Button(5));
  EXPECT_TRUE(SlotMarked(Slot));
  EXPECT_FALSE(Window->TabControl1->Marked(0));  // the tabs speak of the slot shown

  // A number that stores the byte the file holds is no change.
  Click(Window->RadioGroup1->Button(Slot));
  ChooseTab(0);
  // 258 is 2 modulo 256, the byte the file already holds, so typing it takes the 77 back and the
  // slot's mark goes with it.
  Type(Window->Edit2, QStringLiteral("258"));
  EXPECT_FALSE(SlotMarked(Slot));
  EXPECT_TRUE(Window->StatusBar1->Note().isEmpty());

  Type(Window->Edit2, QStringLiteral("77"));
  WriteExpectingSuccess();
  EXPECT_FALSE(BoxMarked(Window->Edit2));
  EXPECT_FALSE(SlotMarked(Slot));
  EXPECT_FALSE(Window->TabControl1->Marked(0));
  EXPECT_TRUE(Window->StatusBar1->Note().isEmpty());
  EXPECT_EQ(SlotCaptions(), captions);
  EXPECT_EQ(Window->TabControl1->Tabs(), tabs);
  EXPECT_EQ(Window->windowTitle(), Q("エディット画面"));
}

TEST_F(ChangesInTheWindow, UndoAndRedoWalkEveryStoredChangeBackToItsRecord) {
  Type(Window->Edit1, QStringLiteral("50"));
  ChooseTab(1);
  Type(Window->Edit1, QStringLiteral("60"));
  Click(Window->RadioGroup1->Button(4));
  Type(Window->Edit2, QStringLiteral("70"));  // typed, not yet stored: a change of its own

  struct Step {
    int key;
    Qt::KeyboardModifiers modifiers;
    int character, slot;
    std::size_t field;
    QString shown;
  };
  // Undo runs newest first: the 70 still in its box, then the stored 60, then the stored 50. Each
  // step also brings up the tab and slot it belongs to. The fourth undo must leave the window as
  // it is; the two redos, Ctrl+Y and Ctrl+Shift+Z, bring back 50 and 60 in the order they were
  // made.
  const std::vector<Step> steps{
      {Qt::Key_Z, Qt::ControlModifier, 1, 4, 1, Shown(1, 4, 1)},
      {Qt::Key_Z, Qt::ControlModifier, 1, Slot, 0, Shown(1, Slot, 0)},
      {Qt::Key_Z, Qt::ControlModifier, 0, Slot, 0, QStringLiteral("1")},
      {Qt::Key_Z, Qt::ControlModifier, 0, Slot, 0, QStringLiteral("1")},  // nothing left
      {Qt::Key_Y, Qt::ControlModifier, 0, Slot, 0, QStringLiteral("50")},
      {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, 1, Slot, 0, QStringLiteral("60")},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.shown.toStdString());
    Press(step.key, step.modifiers);
    EXPECT_EQ(Window->TabControl1->TabIndex(), step.character);
    EXPECT_EQ(Window->RadioGroup1->ItemIndex(), step.slot);
    EXPECT_EQ(Edits()[step.field]->text(), step.shown);
  }

  // Clear input still drops what is typed and not stored; undo then takes back the stored 60.
  Type(Window->Edit1, QStringLiteral("99"));
  Click(Window->Button2);
  EXPECT_EQ(Window->Edit1->text(), QStringLiteral("60"));
  Press(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Window->Edit1->text(), Shown(1, Slot, 0));
  EXPECT_FALSE(Window->HasUnwrittenEdits() && Window->Edit1->text() != Shown(1, Slot, 0));

  // A box that holds no number stops an undo as it stops a move.
  Type(Window->Edit3, QStringLiteral("x"));
  velstora::testhooks::SetNextAnswer(standin::IDOK);
  Press(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(velstora::testhooks::TakeAnsweredBoxes().size(), 1u);
  EXPECT_EQ(Window->Edit3->text(), QStringLiteral("x"));
  // Press put the focus in Edit1, so finding it in Edit3 shows that the refused undo sent the user
  // back to the box at fault.
  EXPECT_TRUE(Window->Edit3->hasFocus());
}

TEST_F(ChangesInTheWindow, ANumberOutsideAByteIsAskedAboutAtTheWriteAndNoSelectsItsBox) {
  struct Case {
    const char* typed;
    const char* question;  // empty: none
    unsigned char stored;
  };
  // Storing keeps the low eight bits: 300 - 256 = 44 and -129 + 256 = 127. Numbers from -128 to
  // 255 have a byte of their own, and the last two cases pin down both ends of that range.
  for (const Case& c :
       std::vector<Case>{{"300", "「知識」の 300 は 44 として書き込まれます。", 44},
                         {"-129", "「知識」の -129 は 127 として書き込まれます。", 127},
                         {"255", "", 255},
                         {"-128", "", 0x80}}) {
    SCOPED_TRACE(c.typed);
    // Taken anew for each case, because the case before has written the file.
    const auto before = ReadBytes(SavePath);
    Type(Window->Edit3, QString::fromUtf8(c.typed));
    if (*c.question) {
      velstora::testhooks::SetNextAnswer(standin::IDNO);
      Click(Window->Button3);
      const auto boxes = velstora::testhooks::TakeAnsweredBoxes();
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].Text.rfind(c.question, 0), 0u) << boxes[0].Text;
      EXPECT_EQ(boxes[0].Flags & standin::MB_DEFMASK, standin::MB_DEFBUTTON2);
      EXPECT_EQ(ReadBytes(SavePath), before);
      EXPECT_TRUE(Window->Edit3->hasFocus());
      EXPECT_EQ(Window->Edit3->selectedText(), QString::fromUtf8(c.typed));
      velstora::testhooks::SetNextAnswer(standin::IDYES);
      // Answers are used in the order queued: Yes to the question about the number, then OK to the
      // report of the write.
      velstora::testhooks::SetNextAnswer(standin::IDOK);
      Click(Window->Button3);
      EXPECT_EQ(AnsweredTexts().back(), "データを書き換えました。");
    } else {
      WriteExpectingSuccess();
    }
    EXPECT_EQ(ReadBytes(SavePath)[At(0, Slot, 2)], c.stored);
  }
  // A move stores such a number without a question, as before.
  Type(Window->Edit3, QStringLiteral("300"));
  ChooseTab(1);
  ChooseTab(0);
  EXPECT_EQ(Window->Edit3->text(), QStringLiteral("44"));
}

}  // namespace
