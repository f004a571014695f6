#pragma once

#include <optional>
#include <string>
#include <vector>

namespace velstora::app {

// What a start is asked to do, read from the arguments alone (no Qt object exists yet), so that a
// command line it cannot follow ends with a message and its exit code whatever the display.
struct StartRequest {
  bool Help = false;
  bool Version = false;
  std::optional<int> ExitCode;      // a usage error, said on standard error: end with this
  std::optional<std::string> File;  // read at start as if chosen in the read command's dialog
  std::string Platform;             // "-platform NAME" as Qt will take it, empty when not given
};

// The arguments after the program's name. Qt's own options (-platform xcb, -style ...) are passed
// over with their values; the file's name is kept byte for byte and made absolute as the dialog's
// choice is (without resolving links or "..").
StartRequest ReadStartArguments(const std::vector<std::string>& arguments);

// True when a window can be shown: on Linux, the platform Qt will load has a display to talk to.
// Without one Qt aborts, so the caller ends first with a message.
bool DisplayAvailable(const StartRequest& request);

// --help and --version answered on standard output, through a windowless Qt application for its
// Japanese texts and the program's name. Returns the exit code.
int AnswerOnTerminal(int argc, char** argv, const StartRequest& request);

// Writes a usage error (the message, then where help is) on standard error.
void PrintUsageError(const std::string& message);

}  // namespace velstora::app
