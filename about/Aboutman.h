#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPlainTextEdit>
#include <QStringList>
#include <QWidget>

#include "widgets/form.h"

class QFrame;
class QLabel;
class QPushButton;
class QTimer;

// A picture on a form. As a drawing area it also has a canvas: its settings are kept here and
// every drawing call goes into Picture, the off-screen bitmap, which is made white at the
// image's size the first time anything draws.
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

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A memo that holds lines and a font; the About box keeps its credits in a hidden one.
class TMemo : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit TMemo(QWidget* parent) : QPlainTextEdit(parent) {}

  // The lines as a list of texts: an empty memo has none, a final line break adds none.
  QStringList Lines() const;
  void SetLines(const QStringList& lines);
};

// The About box with the credits scrolling over a picture.
class TfrmAboutMan : public TForm {
  Q_OBJECT

 public:
  explicit TfrmAboutMan(QWidget* AOwner);

  QFrame* Panel1;
  QPushButton* Button1;
  TImage* imgBack;
  TImage* Image2;
  QLabel* Label1;
  QTimer* Timer1;
  TMemo* Memo1;
  TImage* pbxView;

  void FormCreate();
  // Draws one frame at the current offset, then moves the credits up one pixel.
  void Timer1Timer();
  void Button1Click();
  void FormClose() override;

  // Vertical offset of the credits in pixels.
  int ScrollPos() const { return FScrollPos; }
  // What the drawing area shows.
  const QImage& Bitmap() const { return pbxView->Picture; }

 private:
  int32_t FScrollPos = 0;
};

// The form variable the About command sets while its box is shown.
extern TfrmAboutMan* frmAboutMan;
