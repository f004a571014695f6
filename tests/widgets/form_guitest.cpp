/*
 * Shows real TForm windows and sends them key events, and checks the pure rectangle function
 * FitInto on literal numbers. ButtonForm offers one widget of several kinds to focus and logs
 * clicks in Pressed, which the key tests read back. The size and screen tests show a form, let
 * pending events run, and only then compare its geometry. Tables of cases build a fresh form per
 * row, so nothing carries over between rows.
 */
#include "widgets/form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include <algorithm>

#include "tests/support/gui.h"
#include "widgets/screenfit.h"

using namespace velstora::testing;

namespace {

// Activation reaches a window through the event loop, so focus is polled for, not read at once. A
// failed ASSERT here leaves only this helper; the calling test goes on.
void ShowWithFocusOn(TForm& form, QWidget* focus) {
  form.show();
  form.activateWindow();
  focus->setFocus();
  ASSERT_TRUE(WaitFor([&] { return focus->hasFocus(); }));
}

// A form laid out as ours are: buttons on the form and inside a group box, no default button.
class ButtonForm : public TForm {
 public:
  // The widgets already exist here, as member initializers run before the body. Positions in the
  // group count from the group's corner: InGroup at (10, 20) in a Group at (10, 40) lies at (20,
  // 60) on the form.
  ButtonForm() {
    DesignBounds(10, 10, 300, 200);
    OnForm->setGeometry(10, 10, 80, 20);
    InGroup->setGeometry(10, 20, 80, 20);
    Group->setGeometry(10, 40, 200, 100);
    Radio->setGeometry(10, 50, 80, 20);
    Check->setGeometry(100, 50, 80, 20);
    Edit->setGeometry(200, 10, 80, 20);
    for (QPushButton* button : {OnForm, InGroup}) {
      // Inside a QDialog a push button is auto-default unless told otherwise, and Return would
      // click it for that reason alone.
      button->setAutoDefault(false);
      connect(button, &QPushButton::clicked, [this, button] { Pressed << button->text(); });
    }
  }

  // Group must stay declared ahead of the widgets that take it as parent. Parents delete their
  // children, so these raw pointers need no delete.
  QPushButton* OnForm = new QPushButton(QStringLiteral("form"), this);
  QGroupBox* Group = new QGroupBox(this);
  QPushButton* InGroup = new QPushButton(QStringLiteral("group"), Group);
  QRadioButton* Radio = new QRadioButton(QStringLiteral("radio"), Group);
  QCheckBox* Check = new QCheckBox(QStringLiteral("check"), Group);
  QLineEdit* Edit = new QLineEdit(this);
  // One entry per click, in order, so a double press shows as well as a wrong button.
  QStringList Pressed;
};

TEST(Form, EnterPressesTheFocusedPushButtonAsSpaceDoes) {
  struct Case {
    const char* name;
    // A member pointer, because no form exists yet when the table is built; null stands for
    // OnForm.
    QWidget* ButtonForm::*focus;
    int key;
    Qt::KeyboardModifiers modifiers;
    QStringList pressed;
  };
  using F = ButtonForm;
  const QStringList none;
  const Case cases[] = {
      {"Return on the form", nullptr, Qt::Key_Return, Qt::NoModifier, {QStringLiteral("form")}},
      {"keypad Enter", nullptr, Qt::Key_Enter, Qt::KeypadModifier, {QStringLiteral("form")}},
      {"Space", nullptr, Qt::Key_Space, Qt::NoModifier, {QStringLiteral("form")}},
      {"Return in a group box",
       reinterpret_cast<QWidget * F::*>(&F::InGroup),
       Qt::Key_Return,
       Qt::NoModifier,
       {QStringLiteral("group")}},
      {"Ctrl+Return", nullptr, Qt::Key_Return, Qt::ControlModifier, none},
      {"Return on a radio button", reinterpret_cast<QWidget * F::*>(&F::Radio), Qt::Key_Return,
       Qt::NoModifier, none},
      {"Return on a check box", reinterpret_cast<QWidget * F::*>(&F::Check), Qt::Key_Return,
       Qt::NoModifier, none},
      {"Return in an edit box", reinterpret_cast<QWidget * F::*>(&F::Edit), Qt::Key_Return,
       Qt::NoModifier, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ButtonForm form;
    QWidget* focus = c.focus != nullptr ? form.*(c.focus) : form.OnForm;
    ShowWithFocusOn(form, focus);
    // Space presses on release: both halves of the key are sent.
    Key(focus, c.key, c.modifiers);
    // Comparing the whole list also catches a key that clicks on both press and release: that
    // would give two entries.
    EXPECT_EQ(form.Pressed, c.pressed);
    // Return must not toggle these even when they hold the focus.
    EXPECT_FALSE(form.Check->isChecked());
    EXPECT_FALSE(form.Radio->isChecked());
  }
}

TEST(Form, EnterHeldDownPressesOnce) {
  ButtonForm form;
  ShowWithFocusOn(form, form.OnForm);
  QKeyEvent first(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  // The last argument marks the event as auto-repeat, which is all that tells it from a new press.
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
  QApplication::sendEvent(form.OnForm, &first);
  QApplication::sendEvent(form.OnForm, &repeat);
  // sendEvent delivers at once and does not take the event over, so one object can be sent twice.
  QApplication::sendEvent(form.OnForm, &repeat);
  EXPECT_EQ(form.Pressed, QStringList{QStringLiteral("form")});
}

TEST(Form, DialogBorderFixesTheSizeTheProgramGives) {
  class Dialog : public TForm {
   public:
    Dialog() {
      SetBorderStyle(bsDialog);
      DesignBounds(20, 30, 344, 302);
    }
  };
  Dialog dialog;
  EXPECT_EQ(dialog.BorderStyle(), bsDialog);
  EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMinimizeButtonHint);
  dialog.show();
  QApplication::processEvents();
  // DesignBounds gives the client size: size() leaves the frame out.
  EXPECT_EQ(dialog.size(), QSize(344, 302));
  // Equal limits are what stops the user from resizing the window.
  EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
  EXPECT_EQ(dialog.maximumSize(), QSize(344, 302));
  // The program still sets the size, as a stored placement does; the user still cannot drag it.
  // Width and Height are outer sizes, frame included.
  dialog.SetWidth(400);
  dialog.SetHeight(350);
  EXPECT_EQ(QSize(dialog.Width(), dialog.Height()), QSize(400, 350));
  // The limits must move with each new size; Qt would clamp a resize to 400 x 350 if the maximum
  // were still 344 x 302.
  EXPECT_EQ(dialog.minimumSize(), dialog.size());
  EXPECT_EQ(dialog.maximumSize(), dialog.size());

  ButtonForm sizeable;
  EXPECT_EQ(sizeable.BorderStyle(), bsSizeable);
  sizeable.show();
  QApplication::processEvents();
  EXPECT_NE(sizeable.minimumSize(), sizeable.maximumSize());
}

TEST(ScreenFit, MovesJustEnoughToLieWhollyOnTheArea) {
  // The area covers x 0 to 799 and y 30 to 599, so a 300 x 200 rectangle may start at (500, 400)
  // at the latest. The editor's case works out the same way: 800 - 409 = 391 and 600 - 338 = 262.
  const QRect area(0, 30, 800, 570);  // a panel above
  struct Case {
    const char* what;
    QRect outer;
    QPoint expected;
  };
  const Case cases[] = {
      {"fits: stays", {438, 40, 300, 200}, {438, 40}},
      {"exactly in the corner", {500, 400, 300, 200}, {500, 400}},
      {"right part off", {600, 100, 300, 200}, {500, 100}},
      {"bottom off", {10, 500, 300, 200}, {10, 400}},
      {"both: the editor's designed place at 200 % on 1600 x 1200",
       {438, 321, 409, 338},
       {391, 262}},
      {"under the panel", {10, 0, 300, 200}, {10, 30}},
      {"left of the screen", {-50, 100, 300, 200}, {0, 100}},
      {"wider than the area: its left edge", {300, 100, 900, 200}, {0, 100}},
      {"higher than the area: its top edge", {10, 100, 300, 700}, {10, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QRect fitted = velstora::FitInto(c.outer, area);
    EXPECT_EQ(fitted.topLeft(), c.expected);
    // Fitting only moves: even a rectangle wider than the area keeps its size.
    EXPECT_EQ(fitted.size(), c.outer.size());
  }
  // An empty area, as when no screen is known, leaves the rectangle alone.
  EXPECT_EQ(velstora::FitInto(QRect(5, 5, 10, 10), QRect()), QRect(5, 5, 10, 10));
}

// The real window on the test screen: its first placement is fitted, a later move is the user's.
TEST(ScreenFit, AFormIsFittedWhenFirstShownAndLeftWhereTheUserPutsItAfter) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  struct Case {
    const char* what;
    QPoint designed;
    QSize client;
    TFormBorderStyle border;
  };
  // QRect::right() is the last column inside, so one more gives the edge itself, and right - width
  // is where a window touching that edge starts.
  const int right = area.right() + 1;
  const int bottom = area.bottom() + 1;
  const Case cases[] = {
      {"fits", {100, 100}, {401, 311}, bsSizeable},
      {"off the bottom right", {right - 200, bottom - 100}, {401, 311}, bsSizeable},
      {"a sizeable form larger than the screen is made smaller",
       {50, 50},
       {area.width() + 100, 300},
       bsSizeable},
      {"a dialog larger than the screen keeps its size",
       {50, 50},
       {344, area.height() + 50},
       bsDialog},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    class Form : public TForm {
     public:
      Form(QPoint at, QSize client, TFormBorderStyle border) {
        SetBorderStyle(border);
        DesignBounds(at.x(), at.y(), client.width(), client.height());
      }
    };
    Form form(c.designed, c.client, c.border);
    form.show();
    QApplication::processEvents();
    const QRect outer = form.frameGeometry();
    // What the window frame adds on both axes; zero where none is drawn.
    const QSize frame = outer.size() - form.size();
    if (c.border == bsDialog) {
      EXPECT_EQ(form.size(), c.client);
      // The dialog is 50 taller than the area and cannot fit, so its top edge is the one kept in
      // view.
      EXPECT_EQ(outer.top(), area.top());
    } else {
      EXPECT_TRUE(area.contains(outer))
          << outer.x() << "," << outer.y() << " " << outer.width() << "x" << outer.height();
      // Moved no more than it must: it touches the edges it went over.
      const QSize wanted = c.client + frame;
      // boundedTo takes the smaller value on each axis: the oversized form is cut to the area's
      // width but keeps its height.
      EXPECT_EQ(outer.size(), wanted.boundedTo(area.size()));
      // For the oversized form, right - outer.width() is the area's left edge, which wins over the
      // designed 50.
      EXPECT_EQ(outer.left(), std::min(c.designed.x(), right - outer.width()));
      EXPECT_EQ(outer.top(), std::min(c.designed.y(), bottom - outer.height()));
    }
    // Leaves just 10 columns on the screen, a place that fitting would change if it ran again.
    form.move(right - 10, 10);
    QApplication::processEvents();
    EXPECT_EQ(form.frameGeometry().left(), right - 10);
  }
}

}  // namespace
