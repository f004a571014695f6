#include "about/creditroll.h"

#include <QColor>
#include <QPainter>
#include <QTextDocument>

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "widgets/image.h"
#include "widgets/memo.h"

namespace velstora {

CreditRoll::~CreditRoll() {
  QObject::disconnect(FMemoChange);
  QObject::disconnect(FMemoGone);
}

void CreditRoll::Watch(const TMemo& memo) {
  QObject::disconnect(FMemoChange);
  QObject::disconnect(FMemoGone);
  FMemo = &memo;
  FMemoChanged = true;
  const QTextDocument* document = memo.document();
  FMemoChange =
      QObject::connect(document, &QTextDocument::contentsChanged, [this] { FMemoChanged = true; });
  // A memo gone may be followed by another at the same place.
  FMemoGone = QObject::connect(&memo, &QObject::destroyed, [this] { FMemo = nullptr; });
}

bool CreditRoll::Prepare(const QStringList& lines, const QFont& font, QSize area) {
  // A font not touched since it was kept is the same font, without comparing it.
  const bool sameFont = font.isCopyOf(FFont) || font == FFont;
  if (FPrepared && lines == FLines && sameFont && area == FArea) return false;
  FPrepared = true;
  FLines = lines;
  FFont = font;
  FArea = area;

  // Offsets run from 0 down to -(lines * pitch), so the rows ever seen are those of the lines
  // and one area below them.
  const int pitch = std::abs(font.pixelSize()) + 4;
  FPitch = pitch;
  const int height = static_cast<int>(lines.size()) * pitch + area.height();
  FPicture = QImage(area.width(), height, QImage::Format_ARGB32_Premultiplied);
  FPicture.fill(Qt::transparent);
  for (int i = 0; i < lines.size(); ++i) {
    const int y = pitch * i;
    // The shadow first, 3 pixels right and down, so that the text lies on top of it.
    CanvasTextOut(FPicture, font, QColor(128, 128, 128), false, 23, y + 3, lines[i]);
    CanvasTextOut(FPicture, font, Qt::black, false, 20, y, lines[i]);
  }

  FSolid = FPicture.width() <= std::numeric_limits<std::uint16_t>::max();
  FInk.assign(static_cast<std::size_t>(height), false);
  FInkLeft = area.width();
  FInkRight = -1;
  FStepPixels.clear();
  FStepStart.assign(static_cast<std::size_t>(height) + 2, 0);
  FColours.assign(1, 0);
  FStepBands.clear();
  const QRgb* above = nullptr;
  Span band{1, 0};
  int bandTop = 0;
  for (int y = 0; y <= height; ++y) {
    const auto* row =
        y < height ? reinterpret_cast<const QRgb*>(FPicture.constScanLine(y)) : nullptr;
    FStepStart[static_cast<std::size_t>(y)] = static_cast<std::uint32_t>(FStepPixels.size());
    Span step{1, 0};
    for (int x = 0; x < FPicture.width(); ++x) {
      const QRgb pixel = row ? row[x] : 0;
      if ((above ? above[x] : 0) != pixel) {
        if (step.first > step.second) step.first = x;
        step.second = x;
        std::size_t colour = 0;
        if (qAlpha(pixel) != 0) {
          colour = static_cast<std::size_t>(std::find(FColours.begin() + 1, FColours.end(), pixel) -
                                            FColours.begin());
          if (colour == FColours.size()) FColours.push_back(pixel);
        }
        if (colour > std::numeric_limits<std::uint16_t>::max()) FSolid = false;
        FStepPixels.push_back({static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(colour)});
      }
      if (qAlpha(pixel) != 0 && qAlpha(pixel) != 255) FSolid = false;
      if (qAlpha(pixel) == 0) continue;
      FInk[static_cast<std::size_t>(y)] = true;
      FInkLeft = std::min(FInkLeft, x);
      FInkRight = std::max(FInkRight, x);
    }
    // Rows that differ from the row above, gathered into runs of such rows.
    const bool inBand = band.first <= band.second;
    if (step.first <= step.second) {
      if (!inBand) bandTop = y;
      band = inBand ? Span{std::min(band.first, step.first), std::max(band.second, step.second)}
                    : step;
    } else if (inBand) {
      FStepBands.emplace_back(band.first, bandTop, band.second - band.first + 1, y - bandTop);
      band = {1, 0};
    }
    above = row;
  }
  if (band.first <= band.second)
    FStepBands.emplace_back(band.first, bandTop, band.second - band.first + 1,
                            height + 1 - bandTop);
  FStepStart.back() = static_cast<std::uint32_t>(FStepPixels.size());

  // What each step of the cycle writes, made here once: a tick then hands on a region already
  // made instead of building one.
  const int steps = static_cast<int>(lines.size()) * pitch;
  FStepRegions.assign(static_cast<std::size_t>(steps) + 1, QRegion());
  for (int next = 0; next >= -steps; --next) {
    FindChanges(next + 1, next);
    FStepRegions[static_cast<std::size_t>(-next)].setRects(FChanges.data(),
                                                           static_cast<int>(FChanges.size()));
  }
  return true;
}

void CreditRoll::FindChanges(std::optional<int> shown, int next) {
  const QRect area(QPoint(0, 0), FArea);
  FChanges.clear();
  if (!shown) {
    FChanges.push_back(area);
  } else if (*shown == next + 1) {
    // Moved up one pixel: each row of the area now shows the roll row below the one it showed.
    // The bands lie within the area's columns; only their rows need cutting to it.
    for (const QRect& band : FStepBands) {
      const int top = std::max(band.top() + next, 0);
      const int bottom = std::min(band.bottom() + next, FArea.height() - 1);
      if (top <= bottom) FChanges.emplace_back(band.left(), top, band.width(), bottom - top + 1);
    }
  } else if (*shown != next) {
    // Any other jump (the cycle starting again): every row that holds text in either frame.
    for (int y = 0; y < FArea.height();) {
      if (!RowHasInk(y - *shown) && !RowHasInk(y - next)) {
        ++y;
        continue;
      }
      const int top = y;
      while (y < FArea.height() && (RowHasInk(y - *shown) || RowHasInk(y - next))) ++y;
      FChanges.push_back(QRect(FInkLeft, top, FInkRight - FInkLeft + 1, y - top) & area);
    }
  }
}

QRegion CreditRoll::DrawFrame(const TMemo& memo, const QFont& font, const QImage& background,
                              QSize area, int offset, QImage& bitmap) {
  if (&memo != FMemo) Watch(memo);
  if (FMemoChanged) {
    FMemoChanged = false;
    if (Prepare(memo.Lines(), font, area)) FShownPos.reset();
  } else if (Prepare(FLines, font, area)) {
    FShownPos.reset();
  }
  const bool rewritten = !FShownPos;
  if (FBackground.isNull() || background.cacheKey() != FBackgroundKey) {
    KeepBackground(background);
    FShownPos.reset();
  } else if (rewritten) {
    FBackgroundDirect = Direct(FBackground);
  }

  const bool direct = FBackgroundDirect && Direct(bitmap);
  const bool step = direct && FShownPos && *FShownPos == offset + 1;
  if (step && offset <= 0 && -static_cast<qsizetype>(offset) < std::ssize(FStepRegions)) {
    DrawStep(offset, bitmap);  // a direct bitmap covers the area, and so every change
    FShownPos = offset;
    return FStepRegions[static_cast<std::size_t>(-offset)];
  }
  FindChanges(FShownPos, offset);
  std::size_t kept = FChanges.size();
  if (step) {
    DrawStep(offset, bitmap);  // a direct bitmap covers the area, and so every change
  } else {
    // Clipped to the bitmap; they stay apart and in order from the top, as a region's parts are.
    kept = 0;
    for (const QRect& change : FChanges) {
      const QRect part = change & bitmap.rect();
      if (part.isEmpty()) continue;
      DrawPart(part, offset, direct, bitmap);
      FChanges[kept++] = part;
    }
  }
  FShownPos = offset;
  QRegion written;
  written.setRects(FChanges.data(), static_cast<int>(kept));
  return written;
}

void CreditRoll::KeepBackground(const QImage& background) {
  FBackgroundKey = background.cacheKey();
  FBackground = background.convertToFormat(
      background.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  FBackgroundDirect = Direct(FBackground);
  const bool palette = background.format() == QImage::Format_Indexed8 &&
                       background.rect().contains(QRect(QPoint(0, 0), FArea)) &&
                       background.colorCount() == 256;
  FPaletteBackground = palette ? background : QImage();
  FPalette.clear();
  if (palette) {
    const QList<QRgb> table = background.colorTable();
    // As the conversion to RGB32 gives them: opaque.
    for (QRgb colour : table) FPalette.push_back(colour | 0xff000000u);
  }
}

bool CreditRoll::Direct(const QImage& image) const {
  const QSize size = image.size();
  return FSolid && image.format() == QImage::Format_RGB32 && size.width() >= FArea.width() &&
         size.height() >= FArea.height();
}

// The background's part with the roll's rows seen there over it. Where every pixel of the roll is
// transparent or opaque, that is a choice of one or the other, pixel by pixel; else it is left to
// a painter.
void CreditRoll::DrawPart(const QRect& part, int offset, bool direct, QImage& bitmap) const {
  if (!direct) {
    const QRect source = part.translated(0, -offset) & FPicture.rect();
    QPainter painter(&bitmap);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(part.topLeft(), FBackground, part);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (!source.isEmpty())
      painter.drawImage(source.translated(0, offset).topLeft(), FPicture, source);
    return;
  }
  for (int y = part.top(); y <= part.bottom(); ++y) {
    auto* out = reinterpret_cast<QRgb*>(bitmap.scanLine(y)) + part.left();
    const auto* back = reinterpret_cast<const QRgb*>(FBackground.constScanLine(y)) + part.left();
    const int rollRow = y - offset;
    if (!RowHasInk(rollRow)) {
      std::copy(back, back + part.width(), out);
      continue;
    }
    const auto* roll = reinterpret_cast<const QRgb*>(FPicture.constScanLine(rollRow)) + part.left();
    for (int x = 0; x < part.width(); ++x) out[x] = qAlpha(roll[x]) != 0 ? roll[x] : back[x];
  }
}

// A pixel of a frame is the roll's where the roll has ink and the background's elsewhere, so
// between two frames only the pixels whose roll pixel changed differ.
void CreditRoll::DrawStep(int offset, QImage& bitmap) const {
  uchar* const bits = bitmap.bits();
  const qsizetype stride = bitmap.bytesPerLine();
  const StepPixel* const steps = FStepPixels.data();
  const QRgb* const colours = FColours.data();
  const auto write = [&](const uchar* backBits, qsizetype backStride, auto background) {
    const std::uint32_t* const starts = FStepStart.data();
    const std::size_t rows = FStepStart.size();
    const int height = FArea.height();
    for (int y = 0; y < height; ++y) {
      const auto row = static_cast<std::size_t>(y - offset);
      if (row + 1 >= rows) continue;
      auto* out = reinterpret_cast<QRgb*>(bits + y * stride);
      const uchar* back = backBits + y * backStride;
      // Held apart from the writes, which could otherwise be taken to change them.
      const StepPixel* pixel = steps + starts[row];
      const StepPixel* const end = steps + starts[row + 1];
      for (; pixel != end; ++pixel)
        out[pixel->X] = pixel->Colour == 0 ? background(back, pixel->X) : colours[pixel->Colour];
    }
  };
  if (!FPalette.empty()) {
    const QRgb* palette = FPalette.data();
    write(FPaletteBackground.constBits(), FPaletteBackground.bytesPerLine(),
          [palette](const uchar* row, int x) { return palette[row[x]]; });
  } else {
    write(FBackground.constBits(), FBackground.bytesPerLine(),
          [](const uchar* row, int x) { return reinterpret_cast<const QRgb*>(row)[x]; });
  }
}

}  // namespace velstora
