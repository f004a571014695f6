#include "platform/nameexists.h"

#include <windows.h>

#include "platform/utf16_win32.h"

namespace velstora {

// The attributes of the name itself: a link's are read without following it.
bool NameExists(const std::string& name) {
  const auto wide = Utf16Name(name);
  return wide && !wide->empty() && ::GetFileAttributesW(wide->c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace velstora
