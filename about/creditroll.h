#pragma once

#include <QFont>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QRegion>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

class TMemo;

namespace velstora {

// The credits written once, every line's shadow and text in the order a frame writes them, on a
// transparent picture as tall as the lines plus the drawing area. Text is drawn in whole pixels
// of solid colour, so the frame at an offset is the background with the roll's rows from -offset
// on drawn over it, pixel for pixel the same as writing every line on the background.
class CreditRoll {
 public:
  CreditRoll() = default;
  CreditRoll(const CreditRoll&) = delete;
  CreditRoll& operator=(const CreditRoll&) = delete;
  ~CreditRoll();

  // Writes the roll afresh when the lines, the font or the area's size differ from the last
  // call's; returns whether it did.
  bool Prepare(const QStringList& lines, const QFont& font, QSize area);

  // Brings bitmap from the frame it shows to the frame at offset: the memo's lines in font over
  // background, in an area of the given size. Writes only where the two frames differ (all of
  // the area the first time, and after the lines, the font, the area or the background changed)
  // and returns the part written. A tick moves the credits up one pixel, and then only the
  // pixels at the glyphs' edges change. The memo's lines are read again only when its text
  // changed.
  QRegion DrawFrame(const TMemo& memo, const QFont& font, const QImage& background, QSize area,
                    int offset, QImage& bitmap);
  // The number of lines of the last frame drawn, and their pitch in pixels.
  int LineCount() const { return static_cast<int>(FLines.size()); }
  int Pitch() const { return FPitch; }

  const QImage& Picture() const { return FPicture; }

 private:
  using Span = std::pair<int, int>;  // first and last column; empty when first > last
  bool RowHasInk(int y) const { return y >= 0 && y < static_cast<int>(FInk.size()) && FInk[y]; }
  // Sets FChanges to where the frame at offset next differs from the frame at offset shown
  // (none: the area shows no frame yet), in the area's coordinates: one rectangle for each run of
  // rows that differ, in order from the top.
  void FindChanges(std::optional<int> shown, int next);
  // Whether frames can be written pixel by pixel: a solid roll, and bitmap and background of
  // one plain format that cover the area.
  bool Direct(const QImage& bitmap) const;
  // Keeps the background as a frame draws it, and as a step reads it.
  void KeepBackground(const QImage& background);
  void DrawPart(const QRect& part, int offset, bool direct, QImage& bitmap) const;
  // Writes the pixels in which the frame at offset differs from the frame one pixel lower.
  void DrawStep(int offset, QImage& bitmap) const;
  void Watch(const TMemo& memo);

  QStringList FLines;
  QFont FFont;
  QSize FArea;
  int FPitch = 4;
  bool FPrepared = false;
  QImage FPicture;
  bool FSolid = true;  // every pixel of the roll either transparent or opaque
  std::vector<bool> FInk;
  int FInkLeft = 0;
  int FInkRight = -1;

  // Between the frames at two offsets one apart, the pixel at row y of the area shows roll row
  // y - offset instead of the row above it; only where the two roll rows differ does it change.
  // For each roll row (and the empty one below the roll), those pixels with their new colour,
  // an index into FColours where 0 stands for the background: FStepPixels[FStepStart[row]] on.
  struct StepPixel {
    std::uint16_t X;
    std::uint16_t Colour;
  };
  std::vector<StepPixel> FStepPixels;
  std::vector<std::uint32_t> FStepStart;
  std::vector<QRgb> FColours;
  // The runs of roll rows that differ from the row above, each as wide as its differences.
  std::vector<QRect> FStepBands;

  std::vector<QRect> FChanges;  // kept between frames for its storage
  // For each offset of the cycle, from 0 down, what the step to it from one pixel lower writes.
  std::vector<QRegion> FStepRegions;
  // The memo whose lines FLines holds; it tells us when its text changes, so that a frame asks
  // it nothing.
  const TMemo* FMemo = nullptr;
  bool FMemoChanged = true;
  QMetaObject::Connection FMemoChange, FMemoGone;
  QImage FBackground;  // the background as RGB32, or premultiplied where it has alpha
  qint64 FBackgroundKey = 0;
  bool FBackgroundDirect = false;  // RGB32 and covering the area, with a solid roll
  // A palette background as it came, for the steps: a quarter of the memory to go through.
  QImage FPaletteBackground;
  std::vector<QRgb> FPalette;
  std::optional<int> FShownPos;  // the offset of the frame the bitmap shows
};

}  // namespace velstora
