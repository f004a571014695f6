#pragma once

#include <QString>
#include <QWidget>

// A plain area showing one line of caption in its middle, with no bevel.
class TPanel : public QWidget {
  Q_OBJECT

 public:
  explicit TPanel(QWidget* parent = nullptr);

  QString Caption() const { return FCaption; }
  void SetCaption(const QString& caption);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString FCaption;
};
