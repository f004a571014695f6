#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>

// A picture on a form. As a drawing area it also has a canvas: its settings are kept here and
// every drawing call goes into Picture, the off-screen bitmap, which is made white at the
// image's size the first time anything draws. Each call repaints only the part it drew on.
class TImage : public QWidget {
  Q_OBJECT

 public:
  explicit TImage(QWidget* parent);

  QImage Picture;

  // Canvas settings. Text is drawn in whole pixels, as on a bitmap canvas, with no smoothing.
  QFont Font;
  QColor FontColor = Qt::black;
  bool BrushClear = false;  // bsClear: text leaves its background as it is
  bool OpaqueBackground = true;

  // The bitmap of the canvas, made on first use.
  QImage& Bitmap();
  void SetBkMode(bool opaque) { OpaqueBackground = opaque; }
  // Writes text with the top-left corner of its cell at (x, y).
  void TextOut(int x, int y, const QString& text);
  // Copies a rectangle of another picture onto the same place of this one, pixel for pixel.
  void CopyRect(const QRect& rect, const QImage& source);
  // Copies the source rectangle of another picture onto dest (of the same size), pixel for pixel.
  void CopyRect(const QRect& dest, const QImage& source, const QRect& sourceRect);
  // Draws the source rectangle of a picture with transparent parts onto dest (of the same size):
  // where the picture is transparent the bitmap stays as it is.
  void Draw(const QRect& dest, const QImage& source, const QRect& sourceRect);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

namespace velstora {

// Writes text on a bitmap as a canvas does: the top-left corner of its cell at (x, y), in the
// font's whole pixels, filling the cell with white behind it when fillBackground is set.
void CanvasTextOut(QImage& bitmap, const QFont& font, const QColor& colour, bool fillBackground,
                   int x, int y, const QString& text);

}  // namespace velstora
