#include "widgets/msgbox.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>

#include <algorithm>
#include <deque>
#include <utility>

#include "widgets/msgbox_testhelper.h"
#include "widgets/phrasebreak.h"
#include "widgets/screenfit.h"

namespace {

struct Answering {
  bool On = false;
  std::deque<int> Next;
  std::vector<velstora::testhooks::AnsweredBox> Seen;
};

Answering& TestAnswers() {
  static Answering answers;
  return answers;
}

// True when a test answered the box; then answer holds its result.
bool AnsweredByTest(const std::string& text, const std::string& caption, int flags, int& answer) {
  Answering& test = TestAnswers();
  if (!test.On) return false;
  const bool yesNo = (flags & standin::MB_TYPEMASK) == standin::MB_YESNO;
  if (test.Next.empty()) {
    test.Seen.push_back({text, caption, flags, 0});
    answer = yesNo ? standin::IDNO : standin::IDOK;
    return true;
  }
  answer = test.Next.front();
  test.Next.pop_front();
  test.Seen.push_back({text, caption, flags, answer});
  return true;
}

// The widest a line of a message grows before it is broken, and the room kept beside it on a
// narrow screen for the icon and the margins.
constexpr int LongestLine = 480;
constexpr int RoomBesideText = 160;

// A message box that places itself in the middle of the screen, whatever window is active.
class CentredMessageBox : public QMessageBox {
 public:
  CentredMessageBox() {
    setObjectName(QStringLiteral("messageBox"));
    // A dialog to the window manager: a title and a close box, nothing to minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
  }

  // Kept above the window it speaks for, as the system's own box is.
  void BelongTo(QWidget* owner) {
    if (owner == nullptr || owner == this || owner->windowHandle() == nullptr) return;
    createWinId();
    if (windowHandle() != nullptr) windowHandle()->setTransientParent(owner->windowHandle());
  }

  // Qt's box wraps a long text at a width of its own choosing, anywhere inside a word of
  // Japanese: the text is broken between phrases here instead, and the label made wide enough
  // for its widest line, so that Qt has nothing left to wrap.
  void SetMessage(const QString& text) {
    auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (label == nullptr) {
      setText(text);
      return;
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int areaWidth = screen != nullptr ? screen->availableGeometry().width() : LongestLine;
    const int width = std::max(std::min(LongestLine, areaWidth - RoomBesideText), 1);
    const QFontMetrics metrics = label->fontMetrics();
    const QString shown = velstora::BreakAtPhrases(text, metrics, width);
    setText(shown);
    int widest = 0;
    for (const QString& line : shown.split(QLatin1Char('\n')))
      widest = std::max(widest, metrics.horizontalAdvance(line));
    // A few pixels over the measure: the label lays its text out with rounding of its own.
    label->setMinimumWidth(widest + 4);
  }

 protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QRect centre = screen->geometry();
    QRect outer = frameGeometry();
    outer.moveTo(centre.center().x() - outer.width() / 2, centre.center().y() - outer.height() / 2);
    move(velstora::FitInto(outer, screen->availableGeometry()).topLeft());
  }
};

int RunBox(const std::string& text, const std::string& caption, int flags) {
  int answer = 0;
  if (AnsweredByTest(text, caption, flags, answer)) return answer;

  CentredMessageBox box;
  box.setWindowTitle(QString::fromStdString(caption));
  // Messages carry file names and typed texts; never let them be read as markup.
  box.setTextFormat(Qt::PlainText);
  box.SetMessage(QString::fromStdString(text));
  box.setWindowModality(Qt::ApplicationModal);
  box.BelongTo(QApplication::activeWindow());

  switch (flags & standin::MB_ICONMASK) {
    case standin::MB_ICONERROR:
      box.setIcon(QMessageBox::Critical);
      break;
    case standin::MB_ICONQUESTION:
      box.setIcon(QMessageBox::Question);
      break;
    case standin::MB_ICONWARNING:
      box.setIcon(QMessageBox::Warning);
      break;
    case standin::MB_ICONINFORMATION:
      box.setIcon(QMessageBox::Information);
      break;
    default:
      box.setIcon(QMessageBox::NoIcon);
      break;
  }

  if ((flags & standin::MB_TYPEMASK) == standin::MB_YESNO) {
    QPushButton* yes = box.addButton(QMessageBox::Yes);
    QPushButton* no = box.addButton(QMessageBox::No);
    yes->setObjectName(QStringLiteral("yesButton"));
    no->setObjectName(QStringLiteral("noButton"));
    // A question whose Yes would lose something has No as its default: Return keeps the work.
    box.setDefaultButton((flags & standin::MB_DEFMASK) == standin::MB_DEFBUTTON2 ? no : yes);
    // The close box and Escape answer No, as they do on the system's own question box.
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes ? standin::IDYES : standin::IDNO;
  }

  QPushButton* ok = box.addButton(QMessageBox::Ok);
  ok->setObjectName(QStringLiteral("okButton"));
  box.setDefaultButton(ok);
  box.setEscapeButton(ok);
  box.exec();
  return standin::IDOK;
}

}  // namespace

namespace velstora {

std::string ApplicationTitle() {
  // Qt names the application after the program file; the title drops its extension.
  QString name = QCoreApplication::applicationName();
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot > 0) name.truncate(dot);
  return name.toStdString();
}

void ShowMessage(const std::string& text) {
  RunBox(text, ApplicationTitle(), standin::MB_OK);
}

}  // namespace velstora

int standin::ApplicationMessageBox(const std::string& text, const std::string& caption, int flags) {
  return RunBox(text, caption, flags);
}

namespace velstora::testhooks {

void SetAnswering(bool on) {
  TestAnswers() = Answering{};
  TestAnswers().On = on;
}

void SetNextAnswer(int answer) {
  TestAnswers().Next.push_back(answer);
}

std::vector<AnsweredBox> TakeAnsweredBoxes() {
  return std::exchange(TestAnswers().Seen, {});
}

std::size_t PendingAnswers() {
  return TestAnswers().Next.size();
}

}  // namespace velstora::testhooks
