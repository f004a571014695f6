#include "about/creditroll.h"

#include <QColor>

#include <algorithm>
#include <cstdlib>

#include "widgets/image.h"

namespace velstora {

bool CreditRoll::Prepare(const QStringList& lines, const QFont& font, QSize area) {
  if (FPrepared && lines == FLines && font == FFont && area == FArea) return false;
  FPrepared = true;
  FLines = lines;
  FFont = font;
  FArea = area;

  // Offsets run from 0 down to -(lines * pitch), so the rows ever seen are those of the lines
  // and one area below them.
  const int pitch = std::abs(font.pixelSize()) + 4;
  const int height = static_cast<int>(lines.size()) * pitch + area.height();
  FPicture = QImage(area.width(), height, QImage::Format_ARGB32_Premultiplied);
  FPicture.fill(Qt::transparent);
  for (int i = 0; i < lines.size(); ++i) {
    const int y = pitch * i;
    // The shadow first, 3 pixels right and down, so that the text lies on top of it.
    CanvasTextOut(FPicture, font, QColor(128, 128, 128), false, 23, y + 3, lines[i]);
    CanvasTextOut(FPicture, font, Qt::black, false, 20, y, lines[i]);
  }

  FInk.assign(static_cast<std::size_t>(height), false);
  FInkLeft = area.width();
  FInkRight = -1;
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(FPicture.constScanLine(y));
    for (int x = 0; x < FPicture.width(); ++x) {
      if (qAlpha(row[x]) == 0) continue;
      FInk[static_cast<std::size_t>(y)] = true;
      FInkLeft = std::min(FInkLeft, x);
      FInkRight = std::max(FInkRight, x);
    }
  }
  return true;
}

}  // namespace velstora
