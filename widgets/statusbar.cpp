#include "widgets/statusbar.h"

#include <qdrawutil.h>
#include <QPainter>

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
}

void TStatusBar::SetNote(const QString& text) {
  if (FNote == text) return;
  FNote = text;
  update();
}

void TStatusBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  int x = 0;
  for (const Panel& panel : FPanels) {
    const QRect box(x, 0, panel.Width, height());
    qDrawShadePanel(&painter, box, palette(), true, 1);
    const QRect inside = box.adjusted(3, 1, -2, -1);
    painter.save();
    painter.setClipRect(inside);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(inside, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, panel.Text);
    painter.restore();
    x += panel.Width + 2;
  }
  if (FNote.isEmpty()) return;
  const int noteWidth = fontMetrics().horizontalAdvance(FNote) + 8;
  const QRect note(width() - noteWidth, 0, noteWidth, height());
  painter.fillRect(note, palette().color(QPalette::Window));
  qDrawShadePanel(&painter, note, palette(), true, 1);
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(note.adjusted(3, 1, -2, -1),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, FNote);
}
