#include "widgets/form.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

#include <algorithm>

#include "widgets/errorreport.h"
#include "widgets/screenfit.h"

TForm::TForm(QWidget* parent) : QWidget(parent, Qt::Window) {}

QSize TForm::FrameExtra() const {
  const QRect outer = frameGeometry();
  const QSize extra(outer.width() - width(), outer.height() - height());
  // While the window manager reparents the window, its frame can be reported smaller than the
  // window (1 x 1): no frame to go by yet, the same as none (a null size; QSize() is -1 x -1).
  return extra.width() < 0 || extra.height() < 0 ? QSize(0, 0) : extra;
}

int TForm::Left() const {
  return frameGeometry().x();
}
int TForm::Top() const {
  return frameGeometry().y();
}
int TForm::Width() const {
  return frameGeometry().width();
}
int TForm::Height() const {
  return frameGeometry().height();
}

// For a top-level window, move() places the frame's corner.
void TForm::SetLeft(int value) {
  move(value, Top());
}
void TForm::SetTop(int value) {
  move(Left(), value);
}

void TForm::SetWidth(int value) {
  const QSize frame = FrameExtra();
  ResizeClient(value - frame.width(), height());
  if (frame.isNull()) FOuterWidth = value;
}

void TForm::SetHeight(int value) {
  const QSize frame = FrameExtra();
  ResizeClient(width(), value - frame.height());
  if (frame.isNull()) FOuterHeight = value;
}

void TForm::DesignBounds(int left, int top, int clientWidth, int clientHeight) {
  FOuterWidth.reset();
  FOuterHeight.reset();
  ResizeClient(clientWidth, clientHeight);
  move(left, top);
}

void TForm::SetBorderStyle(TFormBorderStyle style) {
  FBorderStyle = style;
  if (style == bsDialog) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
  } else {
    setWindowFlags(Qt::Window);
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }
  ResizeClient(width(), height());
}

void TForm::ResizeClient(int clientWidth, int clientHeight) {
  // A fixed size is a size hint the window manager keeps to: the user cannot drag the frame.
  if (FBorderStyle == bsDialog) {
    setFixedSize(clientWidth, clientHeight);
  } else {
    resize(clientWidth, clientHeight);
  }
}

void TForm::ApplyFrame() {
  if (!FOuterWidth && !FOuterHeight && !FCentred && !FFitPending) return;
  // Sizes asked for are the normal ones: they wait until the window is no longer maximised.
  if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) return;
  const QSize frame = FrameExtra();
  if (frame.isNull()) return;
  const int clientWidth = FOuterWidth ? *FOuterWidth - frame.width() : width();
  const int clientHeight = FOuterHeight ? *FOuterHeight - frame.height() : height();
  FOuterWidth.reset();
  FOuterHeight.reset();
  if (clientWidth != width() || clientHeight != height()) ResizeClient(clientWidth, clientHeight);
  if (FCentred) {
    FCentred = false;
    CentreOnScreen();
  }
  if (FFitPending) {
    FFitPending = false;
    // From where it was put, not where it is said to be now: while the window manager frames it,
    // a window is first reported at its frame's corner (0, 0), and fitting that would send it
    // there.
    FitOnScreen(FPlacedAt);
  }
}

void TForm::FitOnScreen(std::optional<QPoint> from) {
  const QRect outer(from.value_or(frameGeometry().topLeft()), frameGeometry().size());
  const QRect area = velstora::AvailableAreaFor(outer);
  if (area.isEmpty()) return;
  // A window the user may resize is made small enough to fit; a dialog keeps its one size.
  const QSize frame = FrameExtra();
  if (FBorderStyle == bsSizeable && (Width() > area.width() || Height() > area.height())) {
    ResizeClient(std::min(Width(), area.width()) - frame.width(),
                 std::min(Height(), area.height()) - frame.height());
  }
  const QPoint corner = from.value_or(frameGeometry().topLeft());
  const QRect fitted = velstora::FitInto(QRect(corner, frameGeometry().size()), area);
  if (fitted.topLeft() != frameGeometry().topLeft()) move(fitted.topLeft());
}

bool TForm::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  // The window manager frames a window some time after it is mapped; these are the events that
  // follow, and by then Qt knows the frame.
  switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Expose:
    case QEvent::WindowActivate:
      if (isVisible()) ApplyFrame();
      if (isVisible() &&
          (windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)) == 0)
        RememberNormalBounds();
      break;
    default:
      break;
  }
  return handled;
}

QRect TForm::NormalBounds() const {
  return FNormalBounds.value_or(QRect(Left(), Top(), Width(), Height()));
}

void TForm::RememberNormalBounds() {
  // Before the frame is known, the outer size asked for is the one to go back to.
  FNormalBounds =
      QRect(Left(), Top(), FOuterWidth.value_or(Width()), FOuterHeight.value_or(Height()));
}

void TForm::CentreOnScreen() {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->geometry();
  move(area.x() + (area.width() - Width()) / 2, area.y() + (area.height() - Height()) / 2);
}

void TForm::closeEvent(QCloseEvent* event) {
  velstora::Guarded([this] { FormClose(); });
  QWidget::closeEvent(event);
  if (event->isAccepted()) emit Closed();
}

void TForm::keyPressEvent(QKeyEvent* event) {
  // A push button that is no default button leaves Enter to its window, which presses the button
  // that has the focus. Held down, the key presses it once.
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  if (enter && modifiers == Qt::NoModifier) {
    auto* button = qobject_cast<QPushButton*>(focusWidget());
    if (button != nullptr && button->window() == this && button->isEnabled() &&
        button->isVisible()) {
      if (!event->isAutoRepeat()) button->click();
      event->accept();
      return;
    }
  }
  QWidget::keyPressEvent(event);
}

void TForm::ShowModal() {
  QEventLoop loop;
  connect(this, &TForm::Closed, &loop, &QEventLoop::quit);
  setWindowModality(Qt::ApplicationModal);
  show();
  loop.exec();
}

void TForm::showEvent(QShowEvent* event) {
  const bool first = !FPlaced;
  if (first) {
    FPlaced = true;
    // The focus is drawn from the start, not only after the first Tab: a keyboard user sees
    // where the keys go.
    setAttribute(Qt::WA_KeyboardFocusChange);
    if (Position == poScreenCenter) {
      CentreOnScreen();
      FCentred = FrameExtra().isNull();
    }
  }
  QWidget::showEvent(event);
  ApplyFrame();
  if (first) {
    // Only the first placement is fitted: a window the user drags partly off the screen stays.
    FitOnScreen();
    // A frame the window manager adds later can push the window over an edge again.
    FFitPending = FrameExtra().isNull();
    FPlacedAt = frameGeometry().topLeft();
    if (FMaximizePending) {
      FMaximizePending = false;
      RememberNormalBounds();
      setWindowState(windowState() | Qt::WindowMaximized);
    }
  }
}
