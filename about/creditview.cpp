#include "about/creditview.h"

#include <QPaintDevice>
#include <QPaintEvent>

#include <cstring>

namespace velstora {

namespace {

// Whether rows of from are pixels of to as they stand: an opaque pixel (and RGB32 keeps its
// alpha at 0xff) is the same premultiplied or not.
bool SamePixels(QImage::Format from, QImage::Format to) {
  return from == to || (from == QImage::Format_RGB32 && to == QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

// A repaint into the window's own image (or an image the area is rendered on), at whole pixels:
// nothing scales or transforms it, and no painter of someone else's is drawing on it.
QImage* CreditView::RowTarget(QPoint& corner) const {
  if (sharedPainter() != nullptr) return nullptr;
  QPoint shift;
  QPaintDevice* device = redirected(&shift);
  // Asked by its type rather than cast at run time: a tick's repaint is short enough for the
  // cast to show.
  if (device == nullptr || device->devType() != QInternal::Image) return nullptr;
  auto* target = static_cast<QImage*>(device);
  // The target's own ratio is what a copy of rows must match: the window's image takes its
  // window's, and asking the widget for it goes through its screen at every tick.
  if (!SamePixels(Picture.format(), target->format()) || target->depth() != Picture.depth() ||
      target->devicePixelRatio() != 1.0 || !target->isDetached())
    return nullptr;
  corner = -shift;
  return target;
}

void CreditView::paintEvent(QPaintEvent* event) {
  if (Picture.isNull()) return;
  QPoint corner;
  QImage* target = RowTarget(corner);
  if (target == nullptr) {
    TImage::paintEvent(event);
    return;
  }
  // A tick repaints a few bands apart. A painter would clip to them all and blend span by span;
  // their rows are copied instead, only within the region asked for.
  const int bytes = Picture.depth() / 8;
  const QRect within = Picture.rect() & target->rect().translated(-corner);
  uchar* const bits = target->bits();
  const qsizetype stride = target->bytesPerLine();
  for (const QRect& asked : event->region()) {
    const QRect part = asked & within;
    if (part.isEmpty()) continue;
    const auto width = static_cast<std::size_t>(part.width()) * static_cast<std::size_t>(bytes);
    for (int y = part.top(); y <= part.bottom(); ++y)
      std::memcpy(bits + (y + corner.y()) * stride + (part.left() + corner.x()) * bytes,
                  Picture.constScanLine(y) + part.left() * bytes, width);
  }
}

}  // namespace velstora
