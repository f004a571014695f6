/*
 * Draws a row or rows of tabs above a page area and lets mouse, arrow keys and Ctrl+Tab choose
 * among them. Setters and resizes go through LayoutTabs, which marks the layout stale; Layout then
 * rebuilds the rectangles that painting and hit testing share, at once if the control is visible,
 * otherwise on first need. User input ends in UserSelect, the one place that emits Change. The
 * chosen index stays between -1 (none) and the last tab, and Layout relies on this when it looks
 * up the caption.
 */
#include "widgets/tabcontrol.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QStyleOptionTab>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>

#include <algorithm>

namespace {
constexpr int Margin = 2;  // between the control's edge and the first tab
constexpr int PadX = 6;    // on each side of a tab's caption
constexpr int PadY = 3;
}  // namespace

TTabControl::TTabControl(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Window);
  // Ctrl+Tab and Ctrl+Shift+Tab go round the tabs from anywhere on the page.
  auto* next = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this);
  auto* previous = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), this);
  next->setContext(Qt::WidgetWithChildrenShortcut);
  previous->setContext(Qt::WidgetWithChildrenShortcut);
  connect(next, &QShortcut::activated, this, [this] {
    if (!FTabs.isEmpty()) UserSelect((FTabIndex + 1) % static_cast<int>(FTabs.size()));
  });
  connect(previous, &QShortcut::activated, this, [this] {
    const int count = static_cast<int>(FTabs.size());
    // Adding count keeps the left side of % from going negative: from tab 0 of 4, (0 + 4 - 1) % 4
    // gives 3.
    if (count > 0) UserSelect((FTabIndex + count - 1) % count);
  });
}

void TTabControl::SetTabs(const QStringList& tabs) {
  FTabs = tabs;
  // Layout remeasures only when the counts differ, so a new list of the same length would
  // otherwise keep the old captions' widths.
  FTabWidths.clear();
  // Cutting 5 tabs to 3 moves index 4 to 2, and an empty list gives -1. The next line picks the
  // first tab once there are tabs again, also when none was chosen before. Change is not emitted.
  if (FTabIndex >= FTabs.size()) FTabIndex = static_cast<int>(FTabs.size()) - 1;
  if (FTabIndex < 0 && !FTabs.isEmpty()) FTabIndex = 0;
  LayoutTabs();
}

void TTabControl::SetTabIndex(int index) {
  if (index < -1 || index >= FTabs.size()) return;
  FTabIndex = index;
  LayoutTabs();
}

void TTabControl::SetMultiLine(bool value) {
  FMultiLine = value;
  LayoutTabs();
}

int TTabControl::TabHeight() const {
  return fontMetrics().height() + 2 * PadY;
}

QRect TTabControl::TabRect(int index) const {
  EnsureLaidOut();
  return index >= 0 && index < FTabRects.size() ? FTabRects[index] : QRect();
}

QRect TTabControl::DisplayRect() const {
  EnsureLaidOut();
  // Without tabs FRows is 0 and the page starts just below the margin.
  const int top = Margin + FRows * TabHeight();
  return QRect(0, top, width(), std::max(0, height() - top));
}

void TTabControl::LayoutTabs() {
  // The accessible name is also set in Layout, so a hidden control keeps its former name until it
  // is laid out.
  FLayoutPending = true;
  if (isVisible()) Layout();
}

void TTabControl::EnsureLaidOut() const {
  // Only the cached layout changes: the control is the same to anyone who looks.
  if (FLayoutPending) const_cast<TTabControl*>(this)->Layout();
}

// Rows are filled left to right; with several rows each is stretched to the full width, and
// the rows turn round so that the chosen tab's row lies next to the page.
void TTabControl::Layout() {
  FLayoutPending = false;
  // The tabs are drawn, not widgets: a screen reader knows the control by its chosen tab, and
  // hears the page's boxes inside it.
  const QString name = FTabIndex >= 0 ? FTabs[FTabIndex] : QString();
  if (accessibleName() != name) setAccessibleName(name);
  FTabRects.clear();
  FRows = 0;
  const int available = std::max(1, width() - 2 * Margin);
  if (FTabWidths.size() != FTabs.size()) {
    FTabWidths.clear();
    for (const QString& tab : FTabs) FTabWidths << fontMetrics().horizontalAdvance(tab) + 2 * PadX;
  }
  const QList<int>& widths = FTabWidths;
  QList<QList<int>> rows;
  int used = 0;
  for (int i = 0; i < FTabs.size(); ++i) {
    const int tabWidth = widths[i];
    // The test comes before the tab is added, so a tab wider than the control gets a row to
    // itself. Without FMultiLine all tabs stay in one row, which may run past the right edge.
    if (rows.isEmpty() || (FMultiLine && used > 0 && used + tabWidth > available)) {
      rows.append(QList<int>());
      used = 0;
    }
    rows.last() << i;
    used += tabWidth;
  }
  FRows = static_cast<int>(rows.size());
  FTabRects.resize(FTabs.size());
  // If no tab is chosen, the last row counts as chosen, which leaves the rows in their natural
  // order.
  int chosenRow = FRows - 1;
  for (int r = 0; r < FRows; ++r)
    if (rows[r].contains(FTabIndex)) chosenRow = r;
  const int height = TabHeight();
  for (int r = 0; r < FRows; ++r) {
    // The chosen row always lands at FRows - 1, the bottom. With 3 rows and row 0 chosen, rows 0,
    // 1, 2 are shown at 2, 0, 1. Adding 2 * FRows keeps the left side of % positive.
    const int shown = (r - chosenRow - 1 + 2 * FRows) % FRows;  // 0 is the top row
    int natural = 0;
    for (int i : rows[r]) natural += widths[i];
    const int extra = FRows > 1 ? std::max(0, available - natural) : 0;
    int x = Margin;
    for (int k = 0; k < rows[r].size(); ++k) {
      const int i = rows[r][k];
      // Differences of running totals lose no pixel to rounding: 10 extra pixels over 3 tabs give
      // 3, 3 and 4.
      const int share = extra * (k + 1) / static_cast<int>(rows[r].size()) -
                        extra * k / static_cast<int>(rows[r].size());
      FTabRects[i] = QRect(x, Margin + shown * height, widths[i] + share, height);
      x += widths[i] + share;
    }
  }
  update();
}

void TTabControl::UserSelect(int index) {
  if (index < 0 || index >= FTabs.size() || index == FTabIndex) return;
  FTabIndex = index;
  // The layout is requested before Change is emitted, because a new choice can reorder the rows
  // and a handler may ask for rectangles.
  LayoutTabs();
  emit Change();
}

bool TTabControl::Marked(int index) const {
  return FMarked.contains(index);
}

void TTabControl::SetMarked(int index, bool on) {
  // Returning when nothing changes also keeps an index from entering the list twice. Marks belong
  // to positions, not captions, and SetTabs leaves them alone.
  if (Marked(index) == on) return;
  if (on)
    FMarked.append(index);
  else
    FMarked.removeAll(index);
  update();
}

void TTabControl::paintEvent(QPaintEvent*) {
  EnsureLaidOut();
  QStylePainter painter(this);
  QStyleOptionTabWidgetFrame frame;
  frame.initFrom(this);
  frame.rect = DisplayRect();
  frame.shape = QTabBar::RoundedNorth;
  frame.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
  painter.drawPrimitive(QStyle::PE_FrameTabWidget, frame);

  auto drawTab = [&](int i) {
    QStyleOptionTab tab;
    tab.initFrom(this);
    tab.shape = QTabBar::RoundedNorth;
    tab.text = FTabs[i];
    tab.rect = FTabRects[i];
    // initFrom copies the whole control's focus state, so it is cleared here and given back to the
    // chosen tab alone.
    tab.state &= ~QStyle::State_HasFocus;
    if (i == FTabIndex) {
      tab.state |= QStyle::State_Selected;
      if (hasFocus()) tab.state |= QStyle::State_HasFocus;
      // The chosen tab grows over its neighbours and one pixel down over the page frame's top
      // edge. Only this copy changes; clicks are still tested against FTabRects.
      tab.rect.adjust(-Margin, 0, Margin, 1);
    }
    tab.position = QStyleOptionTab::Middle;
    tab.selectedPosition = QStyleOptionTab::NotAdjacent;
    // Some styles paint a selected tab's fill beyond its bounds; keep it to the tab.
    painter.save();
    painter.setClipRect(tab.rect);
    painter.drawControl(QStyle::CE_TabBarTab, tab);
    if (Marked(i)) {
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setPen(Qt::NoPen);
      painter.setBrush(palette().color(QPalette::Highlight));
      painter.drawEllipse(QRect(tab.rect.right() - 6, tab.rect.top() + 2, 5, 5));
    }
    painter.restore();
  };
  for (int i = 0; i < FTabs.size(); ++i)
    if (i != FTabIndex) drawTab(i);
  // Drawn last, so that the widened tab covers the frame and the tabs beside it.
  if (FTabIndex >= 0 && FTabIndex < FTabs.size()) drawTab(FTabIndex);
}

void TTabControl::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    for (int i = 0; i < FTabRects.size(); ++i) {
      if (FTabRects[i].contains(event->position().toPoint())) {
        // Focus is taken even when the clicked tab is already chosen, in which case UserSelect
        // does nothing.
        setFocus(Qt::MouseFocusReason);
        UserSelect(i);
        return;
      }
    }
  }
  QWidget::mousePressEvent(event);
}

void TTabControl::keyPressEvent(QKeyEvent* event) {
  // Keys on the numeric keypad carry KeypadModifier, so both cases are let through. At either end
  // UserSelect rejects the index, so arrows stop there, unlike Ctrl+Tab, and the key is still
  // consumed.
  if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
    if (event->key() == Qt::Key_Left) return UserSelect(FTabIndex - 1);
    if (event->key() == Qt::Key_Right) return UserSelect(FTabIndex + 1);
    if (event->key() == Qt::Key_Home) return UserSelect(0);
    if (event->key() == Qt::Key_End) return UserSelect(static_cast<int>(FTabs.size()) - 1);
  }
  QWidget::keyPressEvent(event);
}

void TTabControl::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The cached caption widths stay valid here; only the wrapping and stretching depend on the
  // control's width.
  LayoutTabs();
}

void TTabControl::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  EnsureLaidOut();
}

void TTabControl::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
    // The widths were measured in the previous font and must go before the new layout.
    FTabWidths.clear();
    LayoutTabs();
  }
}
