#include "widgets/radiogroup.h"

#include <QButtonGroup>
#include <QEvent>
#include <QRadioButton>

#include <algorithm>

TRadioGroup::TRadioGroup(QWidget* parent) : QGroupBox(parent), FGroup(new QButtonGroup(this)) {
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
    FButtons[i]->setGeometry((i / perColumn) * columnWidth + 8, (i % perColumn) * rowHeight + top,
                             columnWidth, rowHeight);
  }
}

void TRadioGroup::resizeEvent(QResizeEvent* event) {
  QGroupBox::resizeEvent(event);
  ArrangeButtons();
}

void TRadioGroup::changeEvent(QEvent* event) {
  QGroupBox::changeEvent(event);
  if (event->type() == QEvent::FontChange) ArrangeButtons();
}
