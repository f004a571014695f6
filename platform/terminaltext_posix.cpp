/*
 * Writes the bytes unconverted through C stdio, flushing so they appear without waiting for exit.
 */
#include "platform/terminaltext.h"

#include <cstdio>

namespace velstora {

void WriteTerminalText(TerminalStream stream, std::string_view utf8) {
  std::FILE* file = stream == TerminalStream::Out ? stdout : stderr;
  std::fwrite(utf8.data(), 1, utf8.size(), file);
  std::fflush(file);
}

}  // namespace velstora
