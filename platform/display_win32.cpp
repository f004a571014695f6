#include "platform/display.h"

namespace velstora {

bool DisplayAvailable(const std::string&) {
  return true;  // the desktop is always there to draw on
}

}  // namespace velstora
