#include "platform/codepage.h"

namespace velstora {

// Whatever the system's ANSI code page, our texts are UTF-8: every name reaches the system
// through the wide calls, converted from UTF-8.
CodePage LocaleCodePage() {
  return CodePage::Utf8;
}

}  // namespace velstora
