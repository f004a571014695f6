#pragma once

#include <QGroupBox>

// A group box drawn as the windows' design has it: an etched frame whose top line runs through
// the middle of the caption, and nothing filled inside it.
class TGroupBox : public QGroupBox {
  Q_OBJECT

 public:
  explicit TGroupBox(QWidget* parent = nullptr) : QGroupBox(parent) {}
  TGroupBox(const QString& title, QWidget* parent) : QGroupBox(title, parent) {}

 protected:
  void paintEvent(QPaintEvent* event) override;
};
