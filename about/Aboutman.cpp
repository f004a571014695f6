#include "about/Aboutman.h"

#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <cmath>
#include <cstdlib>

#include "app/placement.h"
#include "widgets/errorreport.h"

TfrmAboutMan* frmAboutMan = nullptr;

// The library is static: its resources must be registered by code the program really uses,
// and the registration must stand outside any namespace.
static void RegisterAboutResources() {
  Q_INIT_RESOURCE(about);
}

namespace {

const char* const kPlacementKey = "SOFTWARE\\ZEB\\BRUMVEKA\\Aboutman";

// The credits; the blank lines at the top let the text come in from below the area.
const char* const kCredits[] = {
    "",  "",
    "",  "",
    "",  "",
    "",  "",
    "",  "",
    "",  "            ヴェルストラ",
    "",  "           記録編集ツール",
    "",  "            Version 1.00",
    "",  "  Copyright (C) 2026 ZEB",
    ".", "         All rights reserved.",
    "",  "",
};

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

TImage::TImage(QWidget* parent) : QWidget(parent) {
  Font.setStyleStrategy(QFont::NoAntialias);
}

QImage& TImage::Bitmap() {
  if (Picture.isNull()) {
    Picture = QImage(size(), QImage::Format_RGB32);
    Picture.fill(Qt::white);
  }
  return Picture;
}

void TImage::TextOut(int x, int y, const QString& text) {
  QPainter painter(&Bitmap());
  painter.setFont(Font);
  painter.setPen(FontColor);
  const bool fill = OpaqueBackground && !BrushClear;
  painter.setBackgroundMode(fill ? Qt::OpaqueMode : Qt::TransparentMode);
  painter.setBackground(Qt::white);
  painter.drawText(x, y + QFontMetrics(Font, &Picture).ascent(), text);
  update();
}

void TImage::CopyRect(const QRect& rect, const QImage& source) {
  QPainter painter(&Bitmap());
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(rect.topLeft(), source, rect);
  update();
}

void TImage::paintEvent(QPaintEvent*) {
  if (Picture.isNull()) return;
  QPainter painter(this);
  painter.drawImage(0, 0, Picture);
}

QStringList TMemo::Lines() const {
  const QString text = toPlainText();
  if (text.isEmpty()) return {};
  QStringList lines = text.split(QLatin1Char('\n'));
  if (text.endsWith(QLatin1Char('\n'))) lines.removeLast();
  return lines;
}

void TMemo::SetLines(const QStringList& lines) {
  setPlainText(lines.isEmpty() ? QString() : lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

TfrmAboutMan::TfrmAboutMan(QWidget* AOwner) : TForm(AOwner) {
  // A dialog frame: a title and a close box, no sizing and no minimise or maximise.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setWindowTitle(QStringLiteral("About..."));
  setFont(Face("ＭＳ Ｐゴシック", 12));
  Position = poScreenCenter;
  DesignBounds(461, 323, 344, 302);

  Panel1 = new QFrame(this);
  Panel1->setGeometry(12, 4, 317, 257);
  // A lowered outer and a raised inner bevel make an etched frame.
  Panel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
  Panel1->setLineWidth(1);
  Panel1->setMidLineWidth(0);

  Button1 = new QPushButton(QStringLiteral("OK"), this);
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

  Label1 = new QLabel(QStringLiteral("Ａｂｏｕｔ 情報"), Panel1);
  QFont title = Face("ＭＳ Ｐゴシック", 15);
  title.setBold(true);
  title.setItalic(true);
  Label1->setFont(title);
  // Sized to its caption, as a label is; the designed 87 x 15 was measured on another face.
  Label1->move(112, 20);
  Label1->adjustSize();

  pbxView = new TImage(Panel1);
  pbxView->setObjectName(QStringLiteral("pbxView"));
  pbxView->setGeometry(8, 52, 300, 200);

  Timer1 = new QTimer(this);
  connect(Timer1, &QTimer::timeout, this, [this] { velstora::Guarded([this] { Timer1Timer(); }); });

  Memo1 = new TMemo(this);
  Memo1->setGeometry(20, 232, 301, 29);
  QFont memoFont = Face("ＭＳ ゴシック", 15);
  memoFont.setItalic(true);
  Memo1->setFont(memoFont);
  QStringList credits;
  for (const char* line : kCredits) credits << QString::fromUtf8(line);
  Memo1->SetLines(credits);
  Memo1->hide();

  setTabOrder(Button1, Memo1);
  connect(Button1, &QPushButton::clicked, this,
          [this] { velstora::Guarded([this] { Button1Click(); }); });

  FormCreate();
  // The dialog frame does not size; whatever placement was restored stays as it is.
  setFixedSize(size());
}

void TfrmAboutMan::FormCreate() {
  RestorePlacement(*this, kPlacementKey);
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
  pbxView->SetBkMode(true);
  pbxView->CopyRect(QRect(0, 0, pbxView->width(), pbxView->height()), imgBack->Picture);
  pbxView->SetBkMode(false);

  const QStringList lines = Memo1->Lines();
  const int32_t pitch = std::abs(pbxView->Font.pixelSize()) + 4;
  for (int32_t i = 0; i < lines.size(); ++i) {
    const int32_t y = pitch * i + FScrollPos;
    pbxView->FontColor = QColor(128, 128, 128);
    pbxView->TextOut(23, y + 3, lines[i]);
    pbxView->FontColor = Qt::black;
    pbxView->TextOut(20, y, lines[i]);
  }

  FScrollPos = FScrollPos - 1;
  if (FScrollPos < -(static_cast<int32_t>(Memo1->Lines().size()) * pitch)) FScrollPos = 0;
}

void TfrmAboutMan::Button1Click() {
  close();
}

void TfrmAboutMan::FormClose() {
  StorePlacement(*this, kPlacementKey);
}
