/*
 * Holds one process-wide code page, taken from the locale on first use unless set earlier, and
 * measures characters under a page the caller passes.
 */
#include "platform/codepage.h"

#include <atomic>

namespace {

constexpr int Unset = -1;
std::atomic<int> g_page{Unset};

}  // namespace

CodePage SystemCodePage() {
  int page = g_page.load();
  if (page == Unset) {
    // The exchange succeeds only while g_page is still Unset; otherwise it loads the value found
    // there into page.
    int fresh = static_cast<int>(velstora::LocaleCodePage());
    // A page set meanwhile by SetSystemCodePage wins.
    page = g_page.compare_exchange_strong(page, fresh) ? fresh : page;
  }
  return static_cast<CodePage>(page);
}

void SetSystemCodePage(CodePage page) {
  g_page.store(static_cast<int>(page));
}

namespace velstora {

std::size_t CharLength(std::string_view text, std::size_t at, CodePage page) {
  if (at >= text.size()) return 1;
  const auto lead = static_cast<unsigned char>(text[at]);
  const std::size_t left = text.size() - at;
  if (page == CodePage::ShiftJis) {
    const bool double_byte = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
    // A lead byte that ends the text counts as 1, so the length stays within it.
    return double_byte && left >= 2 ? 2 : 1;
  }
  std::size_t want = 1;
  if (lead >= 0xC2 && lead <= 0xDF)
    want = 2;
  else if (lead >= 0xE0 && lead <= 0xEF)
    want = 3;
  else if (lead >= 0xF0 && lead <= 0xF4)
    want = 4;
  // Only continuation bytes join in: a broken sequence never swallows a "\" or a "/".
  std::size_t length = 1;
  // For E3 81 5C, want is 3 but 5C stops the loop, giving 2.
  while (length < want && length < left &&
         (static_cast<unsigned char>(text[at + length]) & 0xC0) == 0x80)
    ++length;
  return length;
}

}  // namespace velstora
