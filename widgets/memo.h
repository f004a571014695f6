#pragma once

#include <QPlainTextEdit>
#include <QStringList>

// A memo that holds lines and a font.
class TMemo : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit TMemo(QWidget* parent) : QPlainTextEdit(parent) {}

  // The lines as a list of texts: an empty memo has none, a final line break adds none.
  QStringList Lines() const;
  void SetLines(const QStringList& lines);
};
