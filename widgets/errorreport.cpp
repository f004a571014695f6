#include "widgets/errorreport.h"

#include "widgets/msgbox.h"

namespace velstora {

void ShowErrorReport(const Exception& error) {
  ApplicationMessageBox(error.Message() + ".", ApplicationTitle(), MB_OK | MB_ICONERROR);
}

}  // namespace velstora
