#pragma once

#include <QStringList>

#include <optional>
#include <string>

namespace velstora::app {

// --help and --version (-h, -v) answered on standard output, before anything needs a display or
// the single-instance lock: called ahead of the QApplication. Returns the exit code when it
// answered, nothing when the program is to start.
std::optional<int> AnswerOnTerminal(int argc, char** argv);

// What a start is asked to do once the QApplication has taken its own options.
struct StartRequest {
  std::optional<int> ExitCode;      // a usage error, said on standard error: end with this
  std::optional<std::string> File;  // read at start as if chosen in the read command's dialog
};

// The file named after the options, made absolute as the dialog's choice is (without resolving
// links or ".."), or the usage error.
StartRequest ReadStartArguments(const QStringList& arguments);

}  // namespace velstora::app
