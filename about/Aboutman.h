#pragma once

#include <QImage>
#include <QStringList>

#include <cstdint>

#include "about/creditroll.h"
#include "widgets/form.h"
#include "widgets/image.h"
#include "widgets/memo.h"

class QFrame;
class QLabel;
class QPushButton;
class QTimer;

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

 protected:
  // Escape closes the box, as OK does.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // Writes the parts of the area that differ between the frame it shows and the frame at
  // FScrollPos.
  void DrawFrame();

  int32_t FScrollPos = 0;
  velstora::CreditRoll FRoll;
};

// The form variable the About command sets while its box is shown.
extern TfrmAboutMan* frmAboutMan;
