/*
 * Paints a row of sunken panels from the left edge and an optional note at the right end. The
 * texts are kept whole; PanelRect, NoteWidth and TextRect work out the layout afresh for painting
 * and for tooltips, so both agree on which text is cut short. Changing a text or the note
 * schedules a repaint and reports a name change to accessibility clients.
 */
#include "widgets/statusbar.h"

#include <qdrawutil.h>
#include <QAccessible>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

TStatusBar::TStatusBar(QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Window);
}

int TStatusBar::AddPanel(int width) {
  FPanels.append({width, QString()});
  update();
  return static_cast<int>(FPanels.size()) - 1;
}

int TStatusBar::PanelWidth(int index) const {
  return index >= 0 && index < FPanels.size() ? FPanels[index].Width : 0;
}

QString TStatusBar::PanelText(int index) const {
  return index >= 0 && index < FPanels.size() ? FPanels[index].Text : QString();
}

void TStatusBar::SetPanelText(int index, const QString& text) {
  if (index < 0 || index >= FPanels.size()) return;
  FPanels[index].Text = text;
  update();
  QAccessibleEvent changed(this, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&changed);
}

QString TStatusBar::WholeText() const {
  QStringList texts;
  for (const Panel& panel : FPanels)
    if (!panel.Text.isEmpty()) texts << panel.Text;
  if (!FNote.isEmpty()) texts << FNote;
  return texts.join(QLatin1Char(' '));
}

// The index must be in range, as FPanels is read without a check. Panels stand 2 pixels apart:
// after widths 100 and 50, panel 2 starts at 102 + 52 = 154.
QRect TStatusBar::PanelRect(int index) const {
  int x = 0;
  for (int i = 0; i < index; ++i) x += FPanels[i].Width + 2;
  return {x, 0, FPanels[index].Width, height()};
}

int TStatusBar::NoteWidth() const {
  return FNote.isEmpty() ? 0 : fontMetrics().horizontalAdvance(FNote) + 8;
}

// With a bar 200 wide and a note of 58, text must end before x = 140. A panel wholly under the
// note gets an empty rectangle, so IsElided holds for its text.
QRect TStatusBar::TextRect(int index) const {
  // A panel may reach past the bar's right edge or under the note: the text is fitted to what
  // can be seen.
  return PanelRect(index).adjusted(3, 1, -2, -1) & rect().adjusted(0, 0, -2 - NoteWidth(), 0);
}

bool TStatusBar::IsElided(int index) const {
  return index >= 0 && index < FPanels.size() &&
         fontMetrics().horizontalAdvance(FPanels[index].Text) > TextRect(index).width();
}

bool TStatusBar::event(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QWidget::event(event);
  // A text cut short shows whole in the tooltip, above what the bar's own tooltip says.
  const auto* help = static_cast<QHelpEvent*>(event);
  QString tip = toolTip();
  for (int i = 0; i < FPanels.size(); ++i) {
    if (PanelRect(i).contains(help->pos()) && IsElided(i))
      tip = tip.isEmpty() ? FPanels[i].Text : FPanels[i].Text + QLatin1Char('\n') + tip;
  }
  if (tip.isEmpty()) {
    QToolTip::hideText();
    // An ignored tooltip event is passed on to the parent widget, which may have a tip of its own.
    event->ignore();
  } else {
    QToolTip::showText(help->globalPos(), tip, this);
  }
  return true;
}

void TStatusBar::SetNote(const QString& text) {
  // Setting the same note again causes no repaint and no repeated announcement.
  if (FNote == text) return;
  FNote = text;
  update();
  QAccessibleEvent changed(this, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&changed);
}

void TStatusBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  for (int i = 0; i < FPanels.size(); ++i) {
    const QRect inside = TextRect(i);
    qDrawShadePanel(&painter, PanelRect(i), palette(), true, 1);
    painter.save();
    // Clipping is undone by restore below, or it would cut off the next panel's border.
    painter.setClipRect(inside);
    painter.setPen(palette().color(QPalette::WindowText));
    // A long path keeps its drive or root and its file name; the middle gives way.
    const QString shown =
        fontMetrics().elidedText(FPanels[i].Text, Qt::ElideMiddle, inside.width());
    painter.drawText(inside, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    painter.restore();
  }
  if (FNote.isEmpty()) return;
  const int noteWidth = NoteWidth();
  const QRect note(width() - noteWidth, 0, noteWidth, height());
  // The note is drawn last and filled first, so that it hides any panel reaching under it.
  painter.fillRect(note, palette().color(QPalette::Window));
  qDrawShadePanel(&painter, note, palette(), true, 1);
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(note.adjusted(3, 1, -2, -1),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, FNote);
}
