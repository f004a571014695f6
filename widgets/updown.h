#pragma once

#include <QTimer>
#include <QWidget>

class QLineEdit;
class QToolButton;

// An up/down button pair that steps the number shown in its associated box, in any form a store
// reads ("$1F", "+7"; no number counts as 0), within Min..Max and never against the arrow: Up
// from below Min gives Min, Down from above Max gives Max, and at the end the arrow points to the
// box stays as it is. A button held down repeats, faster the longer it is held. It writes the new
// number into the box as decimal text and never limits what the user types there.
class TUpDown : public QWidget {
  Q_OBJECT

 public:
  explicit TUpDown(QWidget* parent = nullptr);

  int Min = 0;
  int Max = 100;
  int Increment = 1;
  bool Wrap = false;      // past either end, go on from the other end instead of stopping
  bool ArrowKeys = true;  // the Up and Down keys in the box step as the buttons do

  QLineEdit* Associate() const { return FAssociate; }
  // Takes the box over: its text becomes Position, and its arrow keys step.
  void SetAssociate(QLineEdit* edit);

  int Position() const { return FPosition; }
  // Kept within Min..Max; written into the box.
  void SetPosition(int value);

  // One step up (+1) or down (-1), from the number the box shows.
  void Step(int direction);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Press(int direction);
  void Repeat();

  QToolButton* FUp;
  QToolButton* FDown;
  QTimer FRepeat;
  int FHeld = 0;  // the direction of the button held down
  int FRate = 0;
  int FAcceleration = 0;
  QLineEdit* FAssociate = nullptr;
  int FPosition = 0;
};
