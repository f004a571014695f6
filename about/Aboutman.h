#pragma once

#include "widgets/form.h"

// The About box with the credits scrolling over a picture.
class TfrmAboutMan : public TForm {
  Q_OBJECT

 public:
  explicit TfrmAboutMan(QWidget* AOwner);
};

// The form variable the About command sets while its box is shown.
extern TfrmAboutMan* frmAboutMan;
