#pragma once

#include <QPaintEvent>
#include <QWidget>

namespace velstora::bench {

// What the About box's credits cost at the least: a window of the box's client size whose area
// of the drawing area's size and place is repainted whole at each tick and draws nothing. What
// remains is Qt's own part of a repaint: the paint event and the flush of the area to the screen.
class RepaintFloor : public QWidget {
 public:
  RepaintFloor() {
    setWindowTitle(QStringLiteral("repaintfloor"));
    setFixedSize(344, 302);
    FArea = new Area(this);
    FArea->setGeometry(20, 56, 300, 200);
  }
  // One tick of the box's timer, with nothing drawn.
  void Tick() { FArea->update(); }

 private:
  class Area : public QWidget {
   public:
    explicit Area(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

   protected:
    void paintEvent(QPaintEvent*) override {}
  };
  Area* FArea;
};

}  // namespace velstora::bench
