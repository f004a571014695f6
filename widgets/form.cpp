#include "widgets/form.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>

#include "widgets/errorreport.h"

TForm::TForm(QWidget* parent) : QWidget(parent, Qt::Window) {}

QSize TForm::FrameExtra() const {
  const QRect outer = frameGeometry();
  return {outer.width() - width(), outer.height() - height()};
}

int TForm::Left() const { return frameGeometry().x(); }
int TForm::Top() const { return frameGeometry().y(); }
int TForm::Width() const { return frameGeometry().width(); }
int TForm::Height() const { return frameGeometry().height(); }

// For a top-level window, move() places the frame's corner.
void TForm::SetLeft(int value) { move(value, Top()); }
void TForm::SetTop(int value) { move(Left(), value); }
void TForm::SetWidth(int value) { resize(value - FrameExtra().width(), height()); }
void TForm::SetHeight(int value) { resize(width(), value - FrameExtra().height()); }

void TForm::DesignBounds(int left, int top, int clientWidth, int clientHeight) {
  resize(clientWidth, clientHeight);
  move(left, top);
}

void TForm::closeEvent(QCloseEvent* event) {
  velstora::Guarded([this] { FormClose(); });
  QWidget::closeEvent(event);
  if (event->isAccepted()) emit Closed();
}

void TForm::ShowModal() {
  QEventLoop loop;
  connect(this, &TForm::Closed, &loop, &QEventLoop::quit);
  setWindowModality(Qt::ApplicationModal);
  show();
  loop.exec();
}

void TForm::showEvent(QShowEvent* event) {
  if (!FPlaced) {
    FPlaced = true;
    if (Position == poScreenCenter) {
      QScreen* screen = QGuiApplication::primaryScreen();
      if (screen != nullptr) {
        const QRect area = screen->geometry();
        move(area.center().x() - Width() / 2, area.center().y() - Height() / 2);
      }
    }
  }
  QWidget::showEvent(event);
}
