#pragma once

#include <QLineEdit>

// A single-line box for numbers that keeps its whole text in view: when the text is wider than
// the box, it is drawn in a smaller size of the same face, so that "-128" never reads as "128" in
// a narrow box. What a Japanese input method types for ASCII ("１２", "－５", "＄１Ｆ") is taken as
// the ASCII it stands for, as it is typed, and the input method is asked for Latin input. Nothing
// else is filtered: any text can be typed.
class TEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit TEdit(QWidget* parent = nullptr);

  // The font the box is designed with; the shown size may be smaller while the text needs it.
  void SetDesignFont(const QFont& font);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FitText();
  QFont FDesignFont;
};
