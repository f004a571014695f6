#include "widgets/updown.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>
#include <cstdint>

TUpDown::TUpDown(QWidget* parent)
    : QWidget(parent), FUp(new QToolButton(this)), FDown(new QToolButton(this)) {
  setFocusPolicy(Qt::NoFocus);
  for (QToolButton* button : {FUp, FDown}) {
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRepeat(true);
    button->setAutoRaise(false);
  }
  FUp->setArrowType(Qt::UpArrow);
  FDown->setArrowType(Qt::DownArrow);
  FUp->setObjectName(QStringLiteral("up"));
  FDown->setObjectName(QStringLiteral("down"));
  connect(FUp, &QToolButton::clicked, this, [this] { Step(+1); });
  connect(FDown, &QToolButton::clicked, this, [this] { Step(-1); });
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
  const int low = std::min(Min, Max);
  const int high = std::max(Min, Max);
  int64_t current = FPosition;
  if (FAssociate != nullptr) {
    bool ok = false;
    const int typed = FAssociate->text().trimmed().toInt(&ok);
    if (ok) current = std::clamp(typed, low, high);
  }
  int64_t next = current + int64_t{direction} * Increment;
  if (next > high) next = Wrap ? low : high;
  if (next < low) next = Wrap ? high : low;
  SetPosition(static_cast<int>(next));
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
