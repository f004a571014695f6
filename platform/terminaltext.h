#pragma once

#include <string_view>

namespace velstora {

enum class TerminalStream { Out, Err };

// Writes UTF-8 text to standard output or error and flushes it, as velstora-cli's ConsoleOutput
// writes it (UTF-16 to a Windows console, its code page when redirected); for a window program's
// few lines, without the standard streams' start-up.
void WriteTerminalText(TerminalStream stream, std::string_view utf8);

}  // namespace velstora
