#include "widgets/updown.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <cstdint>

#include "base/exceptions.h"
#include "base/sysutils.h"
#include "widgets/texts.h"

TUpDown::TUpDown(QWidget* parent)
    : QWidget(parent), FUp(new QToolButton(this)), FDown(new QToolButton(this)) {
  setFocusPolicy(Qt::NoFocus);
  for (QToolButton* button : {FUp, FDown}) {
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(false);
  }
  FUp->setArrowType(Qt::UpArrow);
  FDown->setArrowType(Qt::DownArrow);
  FUp->setObjectName(QStringLiteral("up"));
  FDown->setObjectName(QStringLiteral("down"));
  // Arrows have no text: a screen reader needs a name to read.
  FUp->setAccessibleName(QString::fromUtf8(velstora::texts::StepUpName));
  FDown->setAccessibleName(QString::fromUtf8(velstora::texts::StepDownName));
  // A press steps at once; held, the button repeats ever faster, as a spin box's does.
  FRepeat.setSingleShot(true);
  connect(&FRepeat, &QTimer::timeout, this, &TUpDown::Repeat);
  connect(FUp, &QToolButton::pressed, this, [this] { Press(+1); });
  connect(FDown, &QToolButton::pressed, this, [this] { Press(-1); });
  for (QToolButton* button : {FUp, FDown})
    connect(button, &QToolButton::released, this, [this] { FRepeat.stop(); });
  resize(15, 23);
}

void TUpDown::resizeEvent(QResizeEvent* event) {
  const int upper = height() / 2;
  FUp->setGeometry(0, 0, width(), upper);
  FDown->setGeometry(0, upper, width(), height() - upper);
  QWidget::resizeEvent(event);
}

void TUpDown::SetAssociate(QLineEdit* edit) {
  if (FAssociate != nullptr) FAssociate->removeEventFilter(this);
  FAssociate = edit;
  if (FAssociate != nullptr) {
    FAssociate->installEventFilter(this);
    SetPosition(FPosition);
  }
}

void TUpDown::SetPosition(int value) {
  FPosition = std::clamp(value, std::min(Min, Max), std::max(Min, Max));
  if (FAssociate != nullptr) FAssociate->setText(QString::number(FPosition));
}

void TUpDown::Step(int direction) {
  const int64_t low = std::min(Min, Max);
  const int64_t high = std::max(Min, Max);
  // From the number the box shows, in any form a store reads; a box that holds none starts at 0.
  int64_t current = FPosition;
  if (FAssociate != nullptr) {
    try {
      current = standin::StrToInt(standin::Trim(FAssociate->text().toStdString()));
    } catch (const standin::EConvertError&) {
      current = 0;
    }
  }
  // Never against the arrow: a number outside the range comes back to its near end, and one at
  // the end the arrow points to stays as it is.
  int64_t next = 0;
  if (direction > 0) {
    if (current >= high && !Wrap) return;
    next = current < low ? low : current >= high ? low : std::min(current + Increment, high);
  } else {
    if (current <= low && !Wrap) return;
    next = current > high ? high : current <= low ? high : std::max(current - Increment, low);
  }
  SetPosition(static_cast<int>(next));
}

void TUpDown::Press(int direction) {
  FHeld = direction;
  FRate = style()->styleHint(QStyle::SH_SpinBox_ClickAutoRepeatRate, nullptr, this);
  FAcceleration = 0;
  Step(direction);
  FRepeat.start(style()->styleHint(QStyle::SH_SpinBox_ClickAutoRepeatThreshold, nullptr, this));
}

void TUpDown::Repeat() {
  QToolButton* held = FHeld > 0 ? FUp : FDown;
  if (!held->isDown() || !isEnabled()) return;
  Step(FHeld);
  // Each repeat comes a twentieth of the first rate sooner, down to 10 ms: Qt's spin box's pace.
  FAcceleration += FRate / 20;
  FRepeat.start(std::max(10, FRate - FAcceleration));
}

bool TUpDown::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FAssociate && ArrowKeys && isEnabled() && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
      Step(key->key() == Qt::Key_Up ? +1 : -1);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}
