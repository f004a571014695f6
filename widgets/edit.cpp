#include "widgets/edit.h"

#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QValidator>

#include "base/widthfold.h"

namespace {

// QLineEdit keeps this much room on each side of its text, inside the contents rectangle.
constexpr int InnerMargin = 2;
constexpr int SmallestPixelSize = 8;

// Accepts every text, in its half-width form. A validator sees each change, typed, pasted,
// committed by an input method or set by the program, before the box shows it; each folded
// character stays one character, so the caret keeps its place.
class HalfWidthForms : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int&) const override {
    for (const QChar c : input) {
      if (c.unicode() >= 0x80) {
        input = QString::fromStdString(velstora::FoldFullWidth(input.toStdString()));
        break;
      }
    }
    return Acceptable;
  }
};

}  // namespace

TEdit::TEdit(QWidget* parent) : QLineEdit(parent), FDesignFont(font()) {
  setValidator(new HalfWidthForms(this));
  setInputMethodHints(Qt::ImhPreferLatin | Qt::ImhPreferNumbers | Qt::ImhNoPredictiveText |
                      Qt::ImhNoAutoUppercase);
  connect(this, &QLineEdit::textChanged, this, &TEdit::FitText);
}

void TEdit::SetDesignFont(const QFont& font) {
  FDesignFont = font;
  FitText();
}

void TEdit::resizeEvent(QResizeEvent* event) {
  QLineEdit::resizeEvent(event);
  FitText();
}

void TEdit::FitText() {
  QStyleOptionFrame option;
  initStyleOption(&option);
  const QMargins margins = textMargins();
  const int room = style()->subElementRect(QStyle::SE_LineEditContents, &option, this).width() -
                   margins.left() - margins.right() - 2 * InnerMargin - 1;  // 1: the cursor
  QFont shown = FDesignFont;
  if (FDesignFont.pixelSize() > 0) {
    for (int size = FDesignFont.pixelSize(); size > SmallestPixelSize; --size) {
      shown.setPixelSize(size);
      if (QFontMetrics(shown).horizontalAdvance(text()) <= room) break;
    }
  }
  if (shown != font()) setFont(shown);
}
