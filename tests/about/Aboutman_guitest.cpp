#include "about/Aboutman.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtEndian>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>

#include "editor/Unit1.h"
#include "tests/support/gui.h"
#include "tests/support/tempdir.h"
#include "widgets/appsetup.h"

using velstora::testing::TempDir;

namespace {

// The settings folder the shared test main made private for this program.
std::filesystem::path ConfigFolder() {
  return std::getenv("XDG_CONFIG_HOME");
}

const QRgb Black = qRgb(0, 0, 0);
const QRgb Grey = qRgb(128, 128, 128);
constexpr int Pitch = 19;  // a 15-pixel face plus 4

void Tick(TfrmAboutMan& box, int times) {
  for (int i = 0; i < times; ++i) box.Timer1Timer();
}

QImage Background(const TfrmAboutMan& box) {
  return box.imgBack->Picture.convertToFormat(QImage::Format_RGB32);
}

bool RowIsBackground(const QImage& frame, const QImage& background, int y) {
  for (int x = 0; x < frame.width(); ++x) {
    if (frame.pixel(x, y) != background.pixel(x, y)) return false;
  }
  return true;
}

// The first row where anything is drawn over the background, -1 when nothing is.
int TopInkRow(const QImage& frame, const QImage& background) {
  for (int y = 0; y < frame.height(); ++y) {
    if (!RowIsBackground(frame, background, y)) return y;
  }
  return -1;
}

// A frame as the box once drew it, with nothing kept between ticks: the whole background copied,
// then every line written twice, shadow first, at the offset the box shows.
QImage FrameWrittenWhole(TfrmAboutMan& box, int offset) {
  TImage canvas(nullptr);
  canvas.resize(box.pbxView->size());
  canvas.Font = box.pbxView->Font;
  canvas.BrushClear = true;
  canvas.SetBkMode(true);
  canvas.CopyRect(QRect(QPoint(0, 0), canvas.size()), box.imgBack->Picture);
  canvas.SetBkMode(false);
  const QStringList lines = box.Memo1->Lines();
  for (int i = 0; i < lines.size(); ++i) {
    const int y = (std::abs(canvas.Font.pixelSize()) + 4) * i + offset;
    canvas.FontColor = QColor(128, 128, 128);
    canvas.TextOut(23, y + 3, lines[i]);
    canvas.FontColor = Qt::black;
    canvas.TextOut(20, y, lines[i]);
  }
  return canvas.Picture;
}

std::string RegistryText() {
  std::ifstream in(ConfigFolder() / "velstora/registry.reg");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class AboutBox : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::remove_all(ConfigFolder() / "velstora"); }
};

TEST_F(AboutBox, PicturesAreUncompressedPaletteBitmapsOfTheirSizes) {
  struct Case {
    const char* resource;
    int width, height, bits, colours;
  };
  for (const Case& c : {Case{":/about/pictures/back.bmp", 300, 200, 8, 256},
                        Case{":/about/pictures/emblem.bmp", 32, 32, 4, 16}}) {
    SCOPED_TRACE(c.resource);
    QFile file(QString::fromUtf8(c.resource));
    TfrmAboutMan box(nullptr);  // registers the pictures
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_GE(bytes.size(), 54);
    auto u32 = [&](int at) { return qFromLittleEndian<quint32>(bytes.constData() + at); };
    auto u16 = [&](int at) { return qFromLittleEndian<quint16>(bytes.constData() + at); };
    EXPECT_EQ(bytes.left(2), QByteArray("BM"));
    EXPECT_EQ(u32(14), 40u);  // BITMAPINFOHEADER
    EXPECT_EQ(static_cast<int>(u32(18)), c.width);
    EXPECT_EQ(static_cast<int>(u32(22)), c.height);
    EXPECT_EQ(u16(28), c.bits);
    EXPECT_EQ(u32(30), 0u);  // BI_RGB
    EXPECT_EQ(static_cast<int>(u32(46)), c.colours);
    EXPECT_EQ(static_cast<qsizetype>(u32(2)), bytes.size());
  }
  TfrmAboutMan box(nullptr);
  EXPECT_EQ(box.imgBack->Picture.size(), QSize(300, 200));
  EXPECT_EQ(box.Image2->Picture.size(), QSize(32, 32));
  EXPECT_EQ(box.Bitmap().size(), QSize(300, 200));
}

// Where the box shows velstora's rights, it names Qt and its licence, whole within the area.
TEST_F(AboutBox, CreditsNameQtAndItsLicenceUnderTheRights) {
  TfrmAboutMan box(nullptr);
  const QString line = box.Memo1->Lines()[20];
  EXPECT_TRUE(line.contains(QStringLiteral("Qt：LGPL-3.0"))) << line.toStdString();
  EXPECT_LE(QFontMetrics(box.pbxView->Font).horizontalAdvance(line), box.pbxView->width());
}

TEST_F(AboutBox, OffsetRunsDownOnePixelATickInACycleOf419) {
  TfrmAboutMan box(nullptr);
  EXPECT_EQ(box.ScrollPos(), 0);
  EXPECT_EQ(box.Memo1->Lines().size(), 22);
  const std::pair<int, int> checkpoints[] = {{1, -1},   {10, -10},   {418, -418}, {419, 0},
                                             {420, -1}, {837, -418}, {838, 0}};
  int ticks = 0;
  for (const auto& [after, offset] : checkpoints) {
    for (; ticks < after; ++ticks) {
      box.Timer1Timer();
      ASSERT_GE(box.ScrollPos(), -418) << "after tick " << ticks + 1;
    }
    EXPECT_EQ(box.ScrollPos(), offset) << "after " << after << " ticks";
  }
}

TEST_F(AboutBox, FirstTextLineComesInAtTheBottomFromTheEleventhTick) {
  // Where the first line's ink starts inside its cell, measured well inside the area: after 40
  // ticks the frame was drawn at -39, which puts that line's cell at 11 * 19 - 39 = 170.
  int inset;
  {
    TfrmAboutMan box(nullptr);
    Tick(box, 40);
    inset = TopInkRow(box.Bitmap(), Background(box)) - 170;
    ASSERT_GE(inset, 0);
    ASSERT_LT(inset, 15);
  }
  TfrmAboutMan box(nullptr);
  const QImage background = Background(box);
  for (int tick = 1; tick <= 10 + inset; ++tick) {
    box.Timer1Timer();
    ASSERT_EQ(TopInkRow(box.Bitmap(), background), -1) << "tick " << tick;
  }
  box.Timer1Timer();
  EXPECT_EQ(TopInkRow(box.Bitmap(), background), 199);
}

TEST_F(AboutBox, LinesAreBlackOverAGreyShadowThreePixelsRightAndDown) {
  TfrmAboutMan box(nullptr);
  Tick(box, 100);  // the frame at -99: lines 12, 14 and 16 at 110, 148 and 186
  const QImage frame = box.Bitmap();
  const QImage background = Background(box);
  const int tops[] = {110, 148, 186};

  auto band = [&](int y) {
    for (int top : tops) {
      if (y >= top && y < top + Pitch + 3) return top;
    }
    return -1;
  };
  std::map<int, int> black, grey;
  for (int y = 0; y < frame.height(); ++y) {
    if (band(y) < 0) {
      ASSERT_TRUE(RowIsBackground(frame, background, y)) << "row " << y;
      continue;
    }
    for (int x = 0; x < frame.width(); ++x) {
      const QRgb p = frame.pixel(x, y);
      if (p == background.pixel(x, y)) continue;
      ASSERT_TRUE(p == Black || p == Grey) << "pixel " << x << "," << y;
      ASSERT_GE(x, 20);
      (p == Black ? black : grey)[band(y)]++;
      // The shadow is the text moved by (3, 3), and the text lies on top of it.
      if (p == Grey) {
        EXPECT_EQ(frame.pixel(x - 3, y - 3), Black) << "grey at " << x << "," << y;
      } else if (x + 3 < frame.width() && y + 3 < frame.height()) {
        const QRgb below = frame.pixel(x + 3, y + 3);
        EXPECT_TRUE(below == Black || below == Grey) << "black at " << x << "," << y;
      }
    }
  }
  for (int top : tops) {
    EXPECT_GT(black[top], 20) << "line at " << top;
    EXPECT_GT(grey[top], 20) << "line at " << top;
  }
}

TEST_F(AboutBox, EveryFrameIsTheBackgroundWithEveryLineWrittenOverIt) {
  // Two whole cycles, and lines and font changed while the credits run: each tick's frame equals
  // the one written whole at the offset it was drawn at.
  struct Step {
    int ticks;
    std::function<void(TfrmAboutMan&)> change;
  };
  const QStringList other = {
      QString(), QStringLiteral("  短い行"), QStringLiteral("ABC  ＡＢＣ"),
      QStringLiteral("                                        長い長い長い")};
  const Step steps[] = {
      {838, nullptr},
      {60, [&](TfrmAboutMan& box) { box.Memo1->SetLines(other); }},
      {30, [](TfrmAboutMan& box) { box.pbxView->Font.setPixelSize(24); }},
      {40, [](TfrmAboutMan& box) { box.Memo1->SetLines({}); }},
  };
  TfrmAboutMan box(nullptr);
  int tick = 0;
  for (const Step& step : steps) {
    if (step.change) step.change(box);
    for (int i = 0; i < step.ticks; ++i, ++tick) {
      const int offset = box.ScrollPos();
      box.Timer1Timer();
      const QImage expected = FrameWrittenWhole(box, offset);
      ASSERT_EQ(box.Bitmap(), expected) << "tick " << tick + 1 << ", drawn at offset " << offset;
    }
  }
}

// The screen shows what the bitmap holds only where a tick repaints: every pixel a tick changes
// must be repainted, and with the credits moving one pixel a tick little else needs to be.
TEST_F(AboutBox, ShownBoxRepaintsEveryPixelATickChangesAndLittleElse) {
  TfrmAboutMan box(nullptr);
  box.Timer1->stop();
  box.show();
  QApplication::processEvents();
  // Repaints of the drawing area, by the region they cover.
  struct Watch : QObject {
    QRegion painted;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
      return false;
    }
  } watch;
  box.pbxView->installEventFilter(&watch);
  auto tickAndPaint = [&] {
    watch.painted = QRegion();
    box.Timer1Timer();
    QApplication::processEvents();
  };
  tickAndPaint();  // the first frame covers the area
  EXPECT_EQ(watch.painted, QRegion(box.pbxView->rect()));
  tickAndPaint();  // no text in sight yet: nothing to repaint
  EXPECT_TRUE(watch.painted.isEmpty());

  // A whole cycle and the start of the next.
  const QRect area = box.pbxView->rect();
  qint64 paintedPixels = 0;
  for (int tick = 3; tick <= 440; ++tick) {
    const QImage before = box.Bitmap().copy();
    tickAndPaint();
    const QImage& after = box.Bitmap();
    for (int y = 0; y < area.height(); ++y) {
      for (int x = 0; x < area.width(); ++x) {
        if (before.pixel(x, y) == after.pixel(x, y)) continue;
        ASSERT_TRUE(watch.painted.contains(QPoint(x, y)))
            << "tick " << tick << ": pixel " << x << "," << y << " changed but not repainted";
      }
    }
    for (const QRect& rect : watch.painted) paintedPixels += qint64(rect.width()) * rect.height();
  }
  // On average well under an eighth of the area a tick.
  EXPECT_LT(paintedPixels / 438, qint64(area.width()) * area.height() / 8);
}

// What the window holds is what the player sees: after each repaint the drawing area's place in
// the window, and the area rendered on its own, show the bitmap's frame. Through a whole cycle,
// and after the area was covered and shown again.
TEST_F(AboutBox, WindowShowsTheBitmapAfterEveryRepaint) {
  TfrmAboutMan box(nullptr);
  box.Timer1->stop();
  box.show();
  QApplication::processEvents();
  const QRect place(box.pbxView->mapTo(&box, QPoint(0, 0)), box.pbxView->size());
  auto shown = [&] {
    return box.screen()
        ->grabWindow(box.winId())
        .toImage()
        .copy(place)
        .convertToFormat(QImage::Format_RGB32);
  };
  for (int tick = 1; tick <= 440; ++tick) {
    box.Timer1Timer();
    QApplication::processEvents();
    ASSERT_EQ(shown(), box.Bitmap()) << "tick " << tick;
    if (tick % 97 == 0) {
      ASSERT_EQ(box.pbxView->grab().toImage().convertToFormat(QImage::Format_RGB32), box.Bitmap())
          << "rendered on its own, tick " << tick;
    }
    if (tick == 250) {
      box.pbxView->hide();
      ASSERT_TRUE(velstora::testing::WaitFor([&] { return shown() != box.Bitmap(); }));
      box.pbxView->show();
      ASSERT_TRUE(velstora::testing::WaitFor([&] { return shown() == box.Bitmap(); }))
          << "shown again";
    }
  }
}

TEST_F(AboutBox, MemoWithoutLinesOnlyShowsTheBackgroundAtOffsetZero) {
  TfrmAboutMan box(nullptr);
  box.Memo1->SetLines({});
  for (int tick = 1; tick <= 3; ++tick) {
    box.Timer1Timer();
    EXPECT_EQ(box.ScrollPos(), 0) << "tick " << tick;
    EXPECT_EQ(box.Bitmap(), Background(box));
  }
}

TEST_F(AboutBox, EachBoxRunsItsOwnTimerFromTheBeginning) {
  {
    TfrmAboutMan first(nullptr);
    Tick(first, 57);
    EXPECT_EQ(first.ScrollPos(), -57);
  }
  TfrmAboutMan box(nullptr);
  EXPECT_EQ(box.ScrollPos(), 0);
  EXPECT_TRUE(box.Timer1->isActive());
  EXPECT_EQ(box.Timer1->interval(), 100);
  // The ticks come through the event loop, shown or not.
  QElapsedTimer waited;
  waited.start();
  while (box.ScrollPos() > -2 && waited.elapsed() < 5000) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  EXPECT_LE(box.ScrollPos(), -2);
}

TEST_F(AboutBox, CentredUntilClosedOnceThenReopensWhereItWasClosed) {
  QRect closedAt;
  {
    TfrmAboutMan box(nullptr);
    EXPECT_EQ(box.Position, poScreenCenter);
    box.show();
    QApplication::processEvents();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_LE(std::abs(box.frameGeometry().center().x() - screen.center().x()), 1);
    EXPECT_LE(std::abs(box.frameGeometry().center().y() - screen.center().y()), 1);
    box.move(37, 41);
    QApplication::processEvents();
    closedAt = box.frameGeometry();
    box.Button1->click();
    EXPECT_FALSE(box.isVisible());
  }
  const std::string text = RegistryText();
  EXPECT_NE(text.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEB\\BRUMVEKA\\Aboutman]"), std::string::npos)
      << text;
  EXPECT_EQ(text.find("VELSTORA"), std::string::npos) << text;

  TfrmAboutMan again(nullptr);
  EXPECT_EQ(again.Position, poDesigned);
  again.show();
  QApplication::processEvents();
  EXPECT_EQ(again.frameGeometry(), closedAt);
  again.close();  // the close box takes the same path
  EXPECT_NE(RegistryText().find("Aboutman"), std::string::npos);
}

TEST_F(AboutBox, EnterOnAFocusedButtonOpensTheBoxFromTheEditorAndClosesIt) {
  TForm1 editor;
  editor.show();
  editor.activateWindow();
  editor.Button5->setFocus();
  ASSERT_TRUE(velstora::testing::WaitFor([&] { return editor.Button5->hasFocus(); }));

  bool okHadFocus = false;
  bool closed = false;
  bool met = false;
  velstora::testing::WhenModalShown([&](QWidget* modal) {
    met = true;
    auto* box = qobject_cast<TfrmAboutMan*>(modal);
    if (box == nullptr) return modal->close(), void();
    // The box opens with the focus on OK, which Enter presses.
    okHadFocus = velstora::testing::WaitFor([box] { return box->Button1->hasFocus(); });
    velstora::testing::Key(box->Button1, Qt::Key_Return);
    closed = !box->isVisible();
  });
  velstora::testing::Key(editor.Button5, Qt::Key_Return);  // returns when the box has closed
  EXPECT_TRUE(met);
  EXPECT_TRUE(okHadFocus);
  EXPECT_TRUE(closed);
  EXPECT_EQ(frmAboutMan, nullptr);
  EXPECT_NE(RegistryText().find("Aboutman"), std::string::npos);  // closed by the usual path
  editor.close();
}

// Escape closes the box as OK does, wherever the focus is in it, and the editor goes on.
TEST_F(AboutBox, EscapeClosesTheBoxAsOkDoes) {
  TForm1 editor;
  editor.show();
  bool closed = false;
  velstora::testing::WhenModalShown([&](QWidget* modal) {
    auto* box = qobject_cast<TfrmAboutMan*>(modal);
    if (box == nullptr) return modal->close(), void();
    QWidget* focus = box->focusWidget() != nullptr ? box->focusWidget() : box;
    velstora::testing::Key(focus, Qt::Key_Escape);
    closed = !box->isVisible();
    if (!closed) box->close();  // so that a failure does not wait for a click
  });
  editor.Button5->click();  // returns when the box has closed
  EXPECT_TRUE(closed);
  EXPECT_EQ(frmAboutMan, nullptr);
  EXPECT_NE(RegistryText().find("Aboutman"), std::string::npos);  // closed by the usual path
  EXPECT_TRUE(editor.isVisible());
  editor.close();
}

TEST_F(AboutBox, FixedSizeDialogThatReopensAtItsStoredBoundsEveryTime) {
  QRect first;
  {
    TfrmAboutMan box(nullptr);
    box.show();
    QApplication::processEvents();
    EXPECT_EQ(box.size(), QSize(344, 302));
    EXPECT_EQ(box.minimumSize(), box.size());
    EXPECT_EQ(box.maximumSize(), box.size());
    box.move(50, 60);
    QApplication::processEvents();
    first = box.frameGeometry();
    box.close();
  }
  // The stored size is the outer one; each reopen must give it back, not grow by the frame.
  for (int reopen = 1; reopen <= 3; ++reopen) {
    TfrmAboutMan box(nullptr);
    box.show();
    QApplication::processEvents();
    EXPECT_EQ(box.frameGeometry(), first) << "reopen " << reopen;
    EXPECT_EQ(box.size(), QSize(344, 302)) << "reopen " << reopen;
    EXPECT_EQ(box.maximumSize(), box.size()) << "reopen " << reopen;
    box.close();
  }
}

}  // namespace
