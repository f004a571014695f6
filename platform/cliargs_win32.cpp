#include "platform/cliargs.h"

#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <streambuf>

#include "platform/utf16_win32.h"

namespace velstora {

std::vector<std::string> CommandLineArguments(int, char**) {
  int count = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> args;
  if (wide == nullptr) return args;
  for (int i = 1; i < count; ++i) args.push_back(Utf8(wide[i]));
  ::LocalFree(wide);
  return args;
}

namespace {

// How many bytes from the start of text end on a whole UTF-8 character, so that one split
// between two writes is not shown as two broken halves. Broken bytes older than a character's
// length go out as they are (shown as U+FFFD).
std::size_t WholeCharacters(const std::string& text) {
  const std::size_t size = text.size();
  for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
    const auto byte = static_cast<unsigned char>(text[size - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const std::size_t want = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return want > back ? size - back : size;
  }
  return size;
}

// Text for a console, written with WriteConsoleW at each line's end and when flushed.
class ConsoleBuffer : public std::streambuf {
 public:
  explicit ConsoleBuffer(HANDLE console) : FConsole(console) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    FPending.push_back(byte);
    if (byte == '\n' && !Write()) return traits_type::eof();
    return c;
  }
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    FPending.append(text, static_cast<std::size_t>(count));
    if (std::memchr(text, '\n', static_cast<std::size_t>(count)) != nullptr && !Write()) return 0;
    return count;
  }
  int sync() override { return Write() ? 0 : -1; }

 private:
  bool Write() {
    const std::size_t whole = WholeCharacters(FPending);
    if (whole == 0) return true;
    const int size = static_cast<int>(whole);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, FPending.data(), size, wide.data(), size);
    FPending.erase(0, whole);
    for (int done = 0; done < length;) {
      DWORD written = 0;
      DWORD chunk = static_cast<DWORD>(std::min(length - done, 8192));
      // A pair of surrogates stays in one call.
      if (chunk > 1 && IS_HIGH_SURROGATE(wide[static_cast<std::size_t>(done) + chunk - 1])) --chunk;
      if (!::WriteConsoleW(FConsole, wide.data() + done, chunk, &written, nullptr) || written == 0)
        return false;
      done += static_cast<int>(written);
    }
    return true;
  }

  HANDLE FConsole;
  std::string FPending;
};

// The console behind a standard handle, or null when it goes to a file or a pipe.
HANDLE ConsoleOf(DWORD which) {
  const HANDLE handle = ::GetStdHandle(which);
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && handle != nullptr && ::GetConsoleMode(handle, &mode)
             ? handle
             : nullptr;
}

}  // namespace

struct ConsoleOutput::TStreams {
  std::unique_ptr<ConsoleBuffer> OutBuffer, ErrBuffer;
  std::unique_ptr<std::ostream> Out, Err;
};

ConsoleOutput::ConsoleOutput() : FStreams(std::make_unique<TStreams>()) {
  if (const HANDLE console = ConsoleOf(STD_OUTPUT_HANDLE)) {
    FStreams->OutBuffer = std::make_unique<ConsoleBuffer>(console);
    FStreams->Out = std::make_unique<std::ostream>(FStreams->OutBuffer.get());
  }
  if (const HANDLE console = ConsoleOf(STD_ERROR_HANDLE)) {
    FStreams->ErrBuffer = std::make_unique<ConsoleBuffer>(console);
    FStreams->Err = std::make_unique<std::ostream>(FStreams->ErrBuffer.get());
  }
}

ConsoleOutput::~ConsoleOutput() {
  Out().flush();
  Err().flush();
}

std::ostream& ConsoleOutput::Out() {
  return FStreams->Out ? *FStreams->Out : std::cout;
}

std::ostream& ConsoleOutput::Err() {
  return FStreams->Err ? *FStreams->Err : std::cerr;
}

}  // namespace velstora
