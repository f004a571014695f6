#pragma once

#include <QList>
#include <QStringList>

#include "widgets/groupbox.h"

class QButtonGroup;
class QRadioButton;

// A captioned group of radio buttons laid out in columns, with ItemIndex -1 while none is
// chosen. Click runs when the user (mouse or keyboard) chooses another item; setting ItemIndex
// from code never runs it.
class TRadioGroup : public TGroupBox {
  Q_OBJECT

 public:
  explicit TRadioGroup(QWidget* parent = nullptr);

  QStringList Items() const;
  void SetItems(const QStringList& items);
  int Columns() const { return FColumns; }
  void SetColumns(int columns);

  int ItemIndex() const { return FItemIndex; }
  // -1 (or any index out of range) leaves no item chosen.
  void SetItemIndex(int index);

  QRadioButton* Button(int index) const;

 signals:
  void Click();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void ArrangeButtons();
  void ButtonClicked(int index);
  void UpdateFocusProxy();

  QButtonGroup* FGroup;
  QList<QRadioButton*> FButtons;
  int FColumns = 1;
  int FItemIndex = -1;
};
