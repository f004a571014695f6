#pragma once

#include <QPoint>

#include "widgets/image.h"

class QPaintEvent;

namespace velstora {

// The drawing area of the credits: an image whose repaints are a few separate bands a tick.
class CreditView : public TImage {
 public:
  explicit CreditView(QWidget* parent) : TImage(parent) {}

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The image this paint goes into when the picture's rows can be copied straight into it, and
  // where the area's top-left corner lies in it.
  QImage* RowTarget(QPoint& corner) const;
};

}  // namespace velstora
