#pragma once

#include <QFont>
#include <QImage>
#include <QStringList>

#include <vector>

namespace velstora {

// The credits written once, every line's shadow and text in the order a frame writes them, on a
// transparent picture as tall as the lines plus the drawing area. Text is drawn in whole pixels
// of solid colour, so the frame at an offset is the background with the roll's rows from -offset
// on drawn over it, pixel for pixel the same as writing every line on the background.
class CreditRoll {
 public:
  // Writes the roll afresh when the lines, the font or the area's size differ from the last
  // call's; returns whether it did.
  bool Prepare(const QStringList& lines, const QFont& font, QSize area);

  const QImage& Picture() const { return FPicture; }
  // Whether anything is drawn on the roll's row y; rows outside the roll have nothing.
  bool RowHasInk(int y) const { return y >= 0 && y < static_cast<int>(FInk.size()) && FInk[y]; }
  // The columns that hold anything drawn, over all rows; empty when nothing is drawn.
  int InkLeft() const { return FInkLeft; }
  int InkRight() const { return FInkRight; }

 private:
  QStringList FLines;
  QFont FFont;
  QSize FArea;
  bool FPrepared = false;
  QImage FPicture;
  std::vector<bool> FInk;
  int FInkLeft = 0;
  int FInkRight = -1;
};

}  // namespace velstora
