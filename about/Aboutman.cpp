#include "about/Aboutman.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <cmath>

#include "about/creditview.h"
#include "about/texts.h"
#include "base/exceptions.h"
#include "placement/placement.h"
#include "platform/systemnames.h"
#include "widgets/errorreport.h"
#include "widgets/texts.h"

TfrmAboutMan* frmAboutMan = nullptr;

// The library is static: its resources must be registered by code the program really uses,
// and the registration must stand outside any namespace.
static void RegisterAboutResources() {
  Q_INIT_RESOURCE(about);
}

namespace {

const char* const PlacementKey = "SOFTWARE\\ZEB\\BRUMVEKA\\Aboutman";

namespace T = velstora::abouttexts;
using velstora::texts::GothicFace;
using velstora::texts::PGothicFace;

// Font sizes travel between pixels and points at the designed 96 pixels per inch, each way
// rounded to the nearest whole number.
int PointsFromPixels(int pixels) {
  return static_cast<int>(std::lround(pixels * 72.0 / 96.0));
}
int PixelsFromPoints(int points) {
  return static_cast<int>(std::lround(points * 96.0 / 72.0));
}

QFont Face(const char* family, int pixelHeight) {
  QFont font(QString::fromUtf8(family));
  font.setPixelSize(pixelHeight);
  return font;
}

QImage Picture(const char* resource) {
  static const bool registered = [] {
    RegisterAboutResources();
    return true;
  }();
  (void)registered;
  return QImage(QString::fromUtf8(resource));
}

}  // namespace

TfrmAboutMan::TfrmAboutMan(QWidget* AOwner) : TForm(AOwner) {
  // A dialog frame: a title and a close box, no minimise or maximise, and a size the user cannot
  // drag. A restored outer size still applies; the form turns it into the client size once the
  // window manager has framed the box.
  SetBorderStyle(bsDialog);
  setWindowTitle(QString::fromUtf8(T::WindowCaption));
  setFont(Face(PGothicFace, 12));
  Position = poScreenCenter;
  DesignBounds(461, 323, 344, 302);

  Panel1 = new QFrame(this);
  Panel1->setGeometry(12, 4, 317, 257);
  // A lowered outer and a raised inner bevel make an etched frame.
  Panel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
  Panel1->setLineWidth(1);
  Panel1->setMidLineWidth(0);

  Button1 = new QPushButton(QString::fromUtf8(T::OkCaption), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(120, 268, 101, 25);
  Button1->setAutoDefault(false);

  imgBack = new TImage(Panel1);
  imgBack->setGeometry(8, 52, 300, 200);
  imgBack->Picture = Picture(":/about/pictures/back.bmp");
  imgBack->hide();

  Image2 = new TImage(Panel1);
  Image2->setGeometry(12, 12, 32, 32);
  Image2->Picture = Picture(":/about/pictures/emblem.bmp");

  Label1 = new QLabel(QString::fromUtf8(T::TitleCaption), Panel1);
  QFont title = Face(PGothicFace, 15);
  title.setBold(true);
  title.setItalic(true);
  Label1->setFont(title);
  // Sized to its caption, as a label is; the designed 87 x 15 was measured on another face.
  Label1->move(112, 20);
  Label1->adjustSize();

  pbxView = new velstora::CreditView(Panel1);
  pbxView->setObjectName(QStringLiteral("pbxView"));
  pbxView->setGeometry(8, 52, 300, 200);
  // Its bitmap covers it whole: nothing beneath needs painting when it repaints.
  pbxView->setAttribute(Qt::WA_OpaquePaintEvent);

  Timer1 = new QTimer(this);
  connect(Timer1, &QTimer::timeout, this, [this] { velstora::Guarded([this] { Timer1Timer(); }); });

  Memo1 = new TMemo(this);
  Memo1->setGeometry(20, 232, 301, 29);
  QFont memoFont = Face(GothicFace, 15);
  memoFont.setItalic(true);
  Memo1->setFont(memoFont);
  QStringList credits;
  for (const char* line : T::Credits) credits << QString::fromUtf8(line);
  // The blank line under the rights names Qt and where its licence is.
  credits[20] =
      QString::fromStdString(velstora::SubstituteArg(T::QtNotice, velstora::QtLicencePlaceText()));
  Memo1->SetLines(credits);
  Memo1->hide();

  setTabOrder(Button1, Memo1);
  connect(Button1, &QPushButton::clicked, this,
          [this] { velstora::Guarded([this] { Button1Click(); }); });

  FormCreate();
}

void TfrmAboutMan::FormCreate() {
  velstora::RestorePlacement(*this, PlacementKey);
  FScrollPos = 0;
  QFont& font = pbxView->Font;
  pbxView->Bitmap();
  font.setFamily(Memo1->font().family());
  font.setPixelSize(PixelsFromPoints(PointsFromPixels(Memo1->font().pixelSize())));
  font.setItalic(true);
  pbxView->BrushClear = true;
  Timer1->setInterval(100);
  Timer1->start();
}

void TfrmAboutMan::Timer1Timer() {
  DrawFrame();
  FScrollPos = FScrollPos - 1;
  // The pitch of the frame just drawn, which followed the font: the font itself is not read
  // again.
  const int32_t pitch = FRoll.Pitch();
  if (FScrollPos < -(static_cast<int32_t>(FRoll.LineCount()) * pitch)) FScrollPos = 0;
}

// A frame is the background with every line written over it, shadow first. The lines are
// written once on the roll, and only where the new frame differs from the one shown is the area
// written again and repainted.
void TfrmAboutMan::DrawFrame() {
  const QSize area(pbxView->width(), pbxView->height());
  pbxView->update(FRoll.DrawFrame(*Memo1, pbxView->Font, imgBack->Picture, area, FScrollPos,
                                  pbxView->Bitmap()));
}

void TfrmAboutMan::Button1Click() {
  close();
}

void TfrmAboutMan::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    velstora::Guarded([this] { Button1Click(); });
    return;
  }
  TForm::keyPressEvent(event);
}

void TfrmAboutMan::FormClose() {
  velstora::StorePlacement(*this, PlacementKey);
}
