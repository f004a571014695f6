/*
 * Drawing calls change an off-screen bitmap and schedule a repaint; painting then copies the
 * exposed parts of that bitmap to the widget.
 */
#include "widgets/image.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

namespace velstora {

void CanvasTextOut(QImage& bitmap, const QFont& font, const QColor& colour, bool fillBackground,
                   int x, int y, const QString& text) {
  QPainter painter(&bitmap);
  painter.setFont(font);
  painter.setPen(colour);
  painter.setBackgroundMode(fillBackground ? Qt::OpaqueMode : Qt::TransparentMode);
  painter.setBackground(Qt::white);
  // drawText takes the baseline, so the ascent is added to the cell's top: y 10 with ascent 12
  // draws at 22.
  painter.drawText(x, y + QFontMetrics(font, &bitmap).ascent(), text);
}

}  // namespace velstora

TImage::TImage(QWidget* parent) : QWidget(parent) {
  Font.setStyleStrategy(QFont::NoAntialias);
}

QImage& TImage::Bitmap() {
  if (Picture.isNull()) {
    // The size is taken at this first use; a bitmap that exists is returned unchanged.
    Picture = QImage(size(), QImage::Format_RGB32);
    Picture.fill(Qt::white);
  }
  return Picture;
}

void TImage::TextOut(int x, int y, const QString& text) {
  // White goes behind the text only when both settings allow it.
  velstora::CanvasTextOut(Bitmap(), Font, FontColor, OpaqueBackground && !BrushClear, x, y, text);
  update();
}

void TImage::CopyRect(const QRect& rect, const QImage& source) {
  CopyRect(rect, source, rect);
}

void TImage::CopyRect(const QRect& dest, const QImage& source, const QRect& sourceRect) {
  QPainter painter(&Bitmap());
  // Source mode overwrites without blending, so the old picture never shows through transparent
  // pixels, as it does in Draw.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(dest.topLeft(), source, sourceRect);
  update(dest);
}

void TImage::Draw(const QRect& dest, const QImage& source, const QRect& sourceRect) {
  QPainter painter(&Bitmap());
  painter.drawImage(dest.topLeft(), source, sourceRect);
  update(dest);
}

void TImage::paintEvent(QPaintEvent* event) {
  if (Picture.isNull()) return;
  // Part by part: the rectangle around a few parts far apart holds much that has not changed.
  QPainter painter(this);
  for (const QRect& part : event->region()) painter.drawImage(part.topLeft(), Picture, part);
}
