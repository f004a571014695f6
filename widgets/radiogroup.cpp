#include "widgets/radiogroup.h"

#include <QButtonGroup>
#include <QEvent>
#include <QKeyEvent>
#include <QRadioButton>

#include <algorithm>

TRadioGroup::TRadioGroup(QWidget* parent) : TGroupBox(parent), FGroup(new QButtonGroup(this)) {
  FGroup->setExclusive(true);
  connect(FGroup, &QButtonGroup::idClicked, this, &TRadioGroup::ButtonClicked);
}

QStringList TRadioGroup::Items() const {
  QStringList items;
  for (const QRadioButton* button : FButtons) items << button->text();
  return items;
}

void TRadioGroup::SetItems(const QStringList& items) {
  qDeleteAll(FButtons);
  FButtons.clear();
  FItemIndex = -1;
  for (int i = 0; i < items.size(); ++i) {
    auto* button = new QRadioButton(items[i], this);
    FGroup->addButton(button, i);
    button->installEventFilter(this);
    FButtons << button;
    button->show();
  }
  ArrangeButtons();
  UpdateFocusProxy();
}

void TRadioGroup::SetColumns(int columns) {
  FColumns = std::max(1, columns);
  ArrangeButtons();
}

QRadioButton* TRadioGroup::Button(int index) const {
  return index >= 0 && index < FButtons.size() ? FButtons[index] : nullptr;
}

void TRadioGroup::SetItemIndex(int index) {
  if (index < 0 || index >= FButtons.size()) index = -1;
  FItemIndex = index;
  if (index >= 0) {
    FButtons[index]->setChecked(true);
  } else {
    // An exclusive group will not uncheck its last button.
    FGroup->setExclusive(false);
    for (QRadioButton* button : FButtons) button->setChecked(false);
    FGroup->setExclusive(true);
  }
  UpdateFocusProxy();
}

void TRadioGroup::ButtonClicked(int index) {
  if (index == FItemIndex) return;
  FItemIndex = index;
  UpdateFocusProxy();
  emit Click();
}

// The arrow keys choose the next or previous item, going round, even when none is chosen yet.
bool TRadioGroup::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const int at = static_cast<int>(FButtons.indexOf(qobject_cast<QRadioButton*>(watched)));
    int step = 0;
    if (key->key() == Qt::Key_Right || key->key() == Qt::Key_Down) step = 1;
    if (key->key() == Qt::Key_Left || key->key() == Qt::Key_Up) step = -1;
    if (at >= 0 && step != 0 && (key->modifiers() & ~Qt::KeypadModifier) == 0) {
      const int count = static_cast<int>(FButtons.size());
      QRadioButton* next = FButtons[(at + step + count) % count];
      next->setFocus(Qt::TabFocusReason);
      next->click();
      return true;
    }
  }
  return TGroupBox::eventFilter(watched, event);
}

// Focus given to the group goes to its chosen button, or to the first one.
void TRadioGroup::UpdateFocusProxy() {
  setFocusProxy(Button(FItemIndex >= 0 ? FItemIndex : 0));
}

// Columns of equal width below the caption, rows sharing the height left.
void TRadioGroup::ArrangeButtons() {
  if (FButtons.isEmpty()) return;
  const int perColumn = (static_cast<int>(FButtons.size()) + FColumns - 1) / FColumns;
  const int textHeight = fontMetrics().height();
  const int columnWidth = (width() - 10) / FColumns;
  const int spare = std::max(0, height() - textHeight - 5);
  const int rowHeight = spare / perColumn;
  const int top = textHeight + 1 + (spare % perColumn) / 2;
  for (int i = 0; i < FButtons.size(); ++i) {
    const int left = (i / perColumn) * columnWidth + 8;
    // The last column may use the room up to the frame, so that a wider caption is not cut.
    const bool last = i / perColumn == FColumns - 1;
    FButtons[i]->setGeometry(left, (i % perColumn) * rowHeight + top,
                             last ? std::max(columnWidth, width() - 2 - left) : columnWidth,
                             rowHeight);
  }
}

void TRadioGroup::resizeEvent(QResizeEvent* event) {
  TGroupBox::resizeEvent(event);
  ArrangeButtons();
}

void TRadioGroup::changeEvent(QEvent* event) {
  TGroupBox::changeEvent(event);
  if (event->type() == QEvent::FontChange) ArrangeButtons();
}
