/*
 * Reports errors in a message box; the exception overload goes through the string one, which adds
 * the full stop.
 */
#include "widgets/errorreport.h"

#include "widgets/msgbox.h"

namespace velstora {

void ShowErrorReport(const std::string& message) {
  ApplicationMessageBox(message + ".", ApplicationTitle(), MB_OK | MB_ICONERROR);
}

void ShowErrorReport(const Exception& error) {
  ShowErrorReport(error.Message());
}

}  // namespace velstora
