/*
 * Paints an etched frame, then clears a strip of its top line and writes the caption there.
 */
#include "widgets/groupbox.h"

#include <qdrawutil.h>
#include <QPainter>

void TGroupBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QFontMetrics metrics = fontMetrics();
  // With a font 16 pixels high the frame starts at y 8, level with the caption's middle.
  const QRect frame(0, metrics.height() / 2, width(), height() - metrics.height() / 2);
  qDrawShadeRect(&painter, frame, palette(), true, 1, 0);
  const QString caption = title();
  if (caption.isEmpty()) return;
  const QRect text(8, 0, metrics.horizontalAdvance(caption) + 4, metrics.height());
  painter.fillRect(text, palette().brush(backgroundRole()));
  painter.setPen(
      palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
  painter.drawText(text.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, caption);
}
