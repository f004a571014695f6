#include "platform/cliargs.h"

#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <streambuf>
#include <string_view>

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

// UTF-8 text collected and handed on at each line's end and when flushed, in whole characters.
class TextBuffer : public std::streambuf {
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

  // Writes utf8, which ends on a whole character; false when the system refused it.
  virtual bool Emit(const std::string& utf8) = 0;

 private:
  bool Write() {
    const std::size_t whole = WholeCharacters(FPending);
    if (whole == 0) return true;
    const std::string text = FPending.substr(0, whole);
    FPending.erase(0, whole);
    return Emit(text);
  }

  std::string FPending;
};

std::wstring Wide(const std::string& utf8) {
  const int size = static_cast<int>(utf8.size());
  std::wstring wide(utf8.size(), L'\0');
  const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), size);
  wide.resize(static_cast<std::size_t>(std::max(length, 0)));
  return wide;
}

// Text for a console, written with WriteConsoleW. An owned handle (the console a window program
// attached to) is closed with it.
class ConsoleBuffer : public TextBuffer {
 public:
  ConsoleBuffer(HANDLE console, bool owned) : FConsole(console), FOwned(owned) {}
  ~ConsoleBuffer() override {
    if (FOwned) ::CloseHandle(FConsole);
  }
  ConsoleBuffer(const ConsoleBuffer&) = delete;
  ConsoleBuffer& operator=(const ConsoleBuffer&) = delete;

 protected:
  bool Emit(const std::string& utf8) override {
    const std::wstring wide = Wide(utf8);
    const int length = static_cast<int>(wide.size());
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

 private:
  HANDLE FConsole;
  bool FOwned;
};

// Text for a file or a pipe: in codePage (CP_UTF8: the bytes as they are), lines ending in
// CR LF as type, findstr and Notepad expect. A character the code page lacks becomes "?".
class FileBuffer : public TextBuffer {
 public:
  FileBuffer(HANDLE file, UINT codePage) : FFile(file), FCodePage(codePage) {}

 protected:
  bool Emit(const std::string& utf8) override {
    std::string bytes;
    if (FCodePage == CP_UTF8) {
      bytes = utf8;
    } else {
      const std::wstring wide = Wide(utf8);
      const int length = static_cast<int>(wide.size());
      const int size =
          ::WideCharToMultiByte(FCodePage, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
      bytes.resize(static_cast<std::size_t>(std::max(size, 0)));
      ::WideCharToMultiByte(FCodePage, 0, wide.data(), length, bytes.data(), size, nullptr,
                            nullptr);
    }
    std::string lines;
    lines.reserve(bytes.size() + bytes.size() / 16);
    for (const char byte : bytes) {
      if (byte == '\n' && !FAfterCr) lines += '\r';
      lines += byte;
      FAfterCr = byte == '\r';
    }
    for (std::size_t done = 0; done < lines.size();) {
      DWORD written = 0;
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(lines.size() - done, 1 << 20));
      if (!::WriteFile(FFile, lines.data() + done, chunk, &written, nullptr) || written == 0)
        return false;
      done += written;
    }
    return true;
  }

 private:
  HANDLE FFile;
  UINT FCodePage;
  bool FAfterCr = false;  // the last byte written was a CR: a LF after it is a line end already
};

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && handle != nullptr && ::GetConsoleMode(handle, &mode);
}

// For a window program started from a console without standard handles: that console's output,
// opened here (the caller closes it); null when there is none.
HANDLE ParentConsole() {
  if (!::AttachConsole(ATTACH_PARENT_PROCESS) && ::GetLastError() != ERROR_ACCESS_DENIED)
    return nullptr;  // ERROR_ACCESS_DENIED: attached already
  const HANDLE console =
      ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
  return console == INVALID_HANDLE_VALUE ? nullptr : console;
}

bool Utf8Asked() {
  wchar_t value[8] = {};
  const DWORD length = ::GetEnvironmentVariableW(L"VELSTORA_UTF8", value, 8);
  return length > 0 && length < 8 && std::wstring_view(value) == L"1";
}

// What a redirected stream is written in: the console's code page when there is a console,
// else the system's ANSI code page.
UINT RedirectedCodePage() {
  const UINT console = ::GetConsoleOutputCP();
  return console != 0 ? console : ::GetACP();
}

std::unique_ptr<TextBuffer> BufferFor(DWORD which, bool utf8) {
  const HANDLE handle = ::GetStdHandle(which);
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) {
    const HANDLE console = ParentConsole();
    return console != nullptr ? std::make_unique<ConsoleBuffer>(console, true) : nullptr;
  }
  if (IsConsole(handle)) return std::make_unique<ConsoleBuffer>(handle, false);
  return std::make_unique<FileBuffer>(handle, utf8 ? CP_UTF8 : RedirectedCodePage());
}

}  // namespace

struct ConsoleOutput::TStreams {
  std::unique_ptr<TextBuffer> OutBuffer, ErrBuffer;
  std::unique_ptr<std::ostream> Out, Err;
};

ConsoleOutput::ConsoleOutput(RedirectedText out) : FStreams(std::make_unique<TStreams>()) {
  const bool utf8 = Utf8Asked();
  if ((FStreams->OutBuffer = BufferFor(STD_OUTPUT_HANDLE, utf8 || out == RedirectedText::Utf8)))
    FStreams->Out = std::make_unique<std::ostream>(FStreams->OutBuffer.get());
  if ((FStreams->ErrBuffer = BufferFor(STD_ERROR_HANDLE, utf8)))
    FStreams->Err = std::make_unique<std::ostream>(FStreams->ErrBuffer.get());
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
