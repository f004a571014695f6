/*
 * Converts between the memo's text and a list of lines.
 */
#include "widgets/memo.h"

QStringList TMemo::Lines() const {
  const QString text = toPlainText();
  if (text.isEmpty()) return {};
  QStringList lines = text.split(QLatin1Char('\n'));
  // Splitting "a\n" gives "a" and an empty text, dropped here.
  if (text.endsWith(QLatin1Char('\n'))) lines.removeLast();
  return lines;
}

void TMemo::SetLines(const QStringList& lines) {
  setPlainText(lines.isEmpty() ? QString() : lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}
