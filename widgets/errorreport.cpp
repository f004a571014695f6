/*
 * Both overloads end in one error box: an exception is reduced to its message and handed to the
 * string overload.
 */
#include "widgets/errorreport.h"

#include "widgets/msgbox.h"

namespace velstora {

void ShowErrorReport(const std::string& message) {
  standin::ApplicationMessageBox(message + ".", ApplicationTitle(),
                                 standin::MB_OK | standin::MB_ICONERROR);
}

void ShowErrorReport(const standin::Exception& error) {
  ShowErrorReport(error.Message());
}

}  // namespace velstora
