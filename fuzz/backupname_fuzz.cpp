// The backup component's file-name splitting, under both code pages, against a byte-level
// statement of the rule: the whole name, read as characters and never cut; a drive when the
// second character is ":"; the directory up to the last "\" or "/"; the extension from the last
// "." of the last component; "." and ".." belong to the directory; wildcards only count in the
// last component.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "components/zebbkup.h"
#include "platform/codepage.h"

namespace {

const std::string Wildcards = "ファイル名にワイルドカードが含まれています。";

[[noreturn]] void Fail(const char* what, CodePage page, const std::string& name,
                       const std::string& got, const std::string& want) {
  auto show = [](const std::string& text) {
    for (unsigned char c : text) std::fprintf(stderr, c >= 0x20 && c < 0x7F ? "%c" : "\\x%02X", c);
  };
  std::fprintf(stderr, "%s (%s)\n  name: ", what,
               page == CodePage::ShiftJis ? "Shift-JIS" : "UTF-8");
  show(name);
  std::fprintf(stderr, "\n  got:  ");
  show(got);
  std::fprintf(stderr, "\n  want: ");
  show(want);
  std::fprintf(stderr, "\n");
  std::abort();
}

// Where each character of text starts, and text's size at the end.
std::vector<std::size_t> Characters(std::string_view text, CodePage page) {
  std::vector<std::size_t> starts;
  std::size_t at = 0;
  while (at < text.size()) {
    starts.push_back(at);
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 1;
    if (page == CodePage::ShiftJis) {
      // A lead byte takes the next byte, whatever it is.
      if (((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) &&
          at + 1 < text.size())
        length = 2;
    } else {
      // A lead byte takes the continuation bytes it asks for, as far as they go.
      const std::size_t want = lead >= 0xF0 && lead <= 0xF4   ? 4
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xC2 && lead <= 0xDF ? 2
                                                              : 1;
      while (length < want && at + length < text.size() &&
             (static_cast<unsigned char>(text[at + length]) & 0xC0) == 0x80)
        ++length;
    }
    at += length;
  }
  starts.push_back(text.size());
  return starts;
}

std::string Derive(const std::string& name, CodePage page) {
  const std::string_view text = name;
  const std::vector<std::size_t> starts = Characters(text, page);
  const std::size_t count = starts.size() - 1;
  auto is = [&](std::size_t i, char c) {
    return starts[i + 1] - starts[i] == 1 && text[starts[i]] == c;
  };
  // The bytes of characters [from, to).
  auto part = [&](std::size_t from, std::size_t to) {
    return std::string(text.substr(starts[from], starts[to] - starts[from]));
  };

  const std::size_t drive = count >= 2 && is(1, ':') ? 2 : 0;
  std::size_t last = drive;
  for (std::size_t i = drive; i < count; ++i)
    if (is(i, '\\') || is(i, '/')) last = i + 1;
  for (std::size_t i = last; i < count; ++i)
    if (is(i, '*') || is(i, '?')) return {};

  std::string stem(text.substr(0, starts[drive]));
  const std::string_view component = text.substr(starts[last]);
  if (component == "." || component == "..") {
    stem += part(drive, count);
  } else {
    std::size_t dot = count;
    for (std::size_t i = last; i < count; ++i)
      if (is(i, '.')) dot = i;
    stem += part(drive, last) + part(last, dot);
  }
  return (stem.empty() ? std::string("~ZEBBKUP") : stem) + ".BAK";
}

void Check(const std::string& name, CodePage page) {
  SetSystemCodePage(page);
  TZebBackUpFile backup;
  backup.ErrMsg = "before";
  const std::string got = backup.MakeBackUpName(name);
  const std::string want = Derive(name, page);
  if (got != want) Fail("MakeBackUpName differs", page, name, got, want);
  if (backup.ErrMsg != (want.empty() ? Wildcards : std::string("before")))
    Fail("ErrMsg is wrong", page, name, backup.ErrMsg, want.empty() ? Wildcards : "before");
  if (!backup.OrgFileName.empty() || !backup.BackUpFileName.empty())
    Fail("MakeBackUpName changed a name property", page, name, backup.BackUpFileName, "");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string name(reinterpret_cast<const char*>(data), size);
  Check(name, CodePage::Utf8);
  Check(name, CodePage::ShiftJis);
  return 0;
}
