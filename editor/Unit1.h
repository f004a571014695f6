#pragma once

#include "widgets/form.h"

// The editor window: reads the save file, shows and stores the character sheet, writes it back.
class TForm1 : public TForm {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* AOwner = nullptr);
};
