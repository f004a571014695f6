#include "widgets/edit.h"

#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {

// QLineEdit keeps this much room on each side of its text, inside the contents rectangle.
constexpr int InnerMargin = 2;
constexpr int SmallestPixelSize = 8;

}  // namespace

TEdit::TEdit(QWidget* parent) : QLineEdit(parent), FDesignFont(font()) {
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
