#pragma once

#include <QList>
#include <QString>
#include <QWidget>

// A bar of text panels, each of a fixed width, from the left; text beyond a panel is cut off.
class TStatusBar : public QWidget {
  Q_OBJECT

 public:
  explicit TStatusBar(QWidget* parent = nullptr);

  // Adds a panel at the right of the others and returns its index.
  int AddPanel(int width);
  int PanelCount() const { return static_cast<int>(FPanels.size()); }
  int PanelWidth(int index) const;
  QString PanelText(int index) const;
  void SetPanelText(int index, const QString& text);
  // A short note at the bar's right end, over whatever panel lies there; empty: none.
  QString Note() const { return FNote; }
  void SetNote(const QString& text);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Panel {
    int Width;
    QString Text;
  };
  QList<Panel> FPanels;
  QString FNote;
};
