#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>

// A bar of text panels, each of a fixed width, from the left. A text longer than its panel is
// elided in the middle, and shown whole in the tooltip and to a screen reader.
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
  // Every panel's text, whole: what a screen reader reads.
  QString WholeText() const;
  // True when the panel's text is too long to be drawn whole.
  bool IsElided(int index) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  struct Panel {
    int Width;
    QString Text;
  };
  QRect PanelRect(int index) const;
  QRect TextRect(int index) const;  // inside the panel's bevel, as far as the bar shows it
  int NoteWidth() const;            // the note's box at the right end, 0 without a note
  QList<Panel> FPanels;
  QString FNote;
};
