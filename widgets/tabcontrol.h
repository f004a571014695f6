#pragma once

#include <QList>
#include <QRect>
#include <QStringList>
#include <QWidget>

// Tabs over one page whose children stay the same whichever tab is chosen. With MultiLine the
// tabs wrap into as many rows as they need, all visible at once, the chosen tab's row next to
// the page. Change runs when the user (mouse or keyboard) chooses another tab; setting TabIndex
// from code never runs it. The control's accessible name is the chosen tab's caption.
class TTabControl : public QWidget {
  Q_OBJECT

 public:
  explicit TTabControl(QWidget* parent = nullptr);

  QStringList Tabs() const { return FTabs; }
  void SetTabs(const QStringList& tabs);
  int TabIndex() const { return FTabIndex; }
  void SetTabIndex(int index);
  bool MultiLine() const { return FMultiLine; }
  void SetMultiLine(bool value);

  // A marked tab carries a dot in its corner; its caption stays as it is.
  bool Marked(int index) const;
  void SetMarked(int index, bool on);

  // Where tab index is drawn, in the control's coordinates; empty for no such tab.
  QRect TabRect(int index) const;
  // The page below the tabs.
  QRect DisplayRect() const;

 signals:
  void Change();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // Lays the tabs out now when the control is shown, else when it is shown or asked where a tab
  // lies: a hidden control (the editor's, until a file is read) measures no caption at start-up.
  void LayoutTabs();
  void Layout();
  void EnsureLaidOut() const;
  void UserSelect(int index);
  int TabHeight() const;

  QStringList FTabs;
  // The captions' widths in the font they are drawn in: measured once, not at every layout
  // (shaping Japanese captions is most of what a layout costs). Empty until measured.
  QList<int> FTabWidths;
  QList<QRect> FTabRects;
  QList<int> FMarked;
  bool FLayoutPending = true;
  int FRows = 0;
  int FTabIndex = -1;
  bool FMultiLine = false;
};
