/*
 * Sends the text through a ConsoleOutput made for this one call, flushed before that object goes.
 */
#include "platform/terminaltext.h"

#include <ostream>

#include "platform/cliargs.h"

namespace velstora {

void WriteTerminalText(TerminalStream stream, std::string_view utf8) {
  ConsoleOutput console;
  std::ostream& out = stream == TerminalStream::Out ? console.Out() : console.Err();
  out << utf8;
  out.flush();
}

}  // namespace velstora
