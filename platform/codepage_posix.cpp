/*
 * Reads the codeset of the LC_CTYPE locale that the environment names and maps it to Shift-JIS or,
 * for anything else, to UTF-8.
 */
#include <langinfo.h>
#include <locale.h>

#include <cctype>
#include <string>

#include "platform/codepage.h"

namespace velstora {

// The environment's character set, read without touching the process's global locale.
CodePage LocaleCodePage() {
  locale_t locale = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) return CodePage::Utf8;
  // Copied at once, since the returned text may not outlive freelocale.
  std::string codeset = ::nl_langinfo_l(CODESET, locale);
  ::freelocale(locale);
  std::string key;
  // Punctuation and case drop out: "Shift_JIS" becomes "SHIFTJIS".
  for (char c : codeset)
    if (std::isalnum(static_cast<unsigned char>(c)))
      key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const char* sjis : {"SJIS", "SHIFTJIS", "CP932", "WINDOWS31J", "MSKANJI", "IBM943"})
    if (key == sjis) return CodePage::ShiftJis;
  return CodePage::Utf8;
}

}  // namespace velstora
