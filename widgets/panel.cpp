/*
 * Fills its area with the window colour and paints one caption centred on a single line;
 * SetCaption stores the text, schedules the repaint and reports the new name to accessibility
 * clients.
 */
#include "widgets/panel.h"

#include <QAccessible>
#include <QPainter>

TPanel::TPanel(QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Window);
}

void TPanel::SetCaption(const QString& caption) {
  FCaption = caption;
  update();
  // A prompt that changes is read out again.
  QAccessibleEvent changed(this, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&changed);
}

void TPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, FCaption);
}
