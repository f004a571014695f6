#pragma once

#include <string>

#include "base/exceptions.h"
#include "cli/messages.h"

namespace velstora::cli {

// A refusal that ends the command: the message goes to standard error, the code is the exit code.
class CliError : public standin::Exception {
 public:
  CliError(int code, std::string message) : standin::Exception(std::move(message)), FCode(code) {}
  int Code() const noexcept { return FCode; }

 private:
  int FCode;
};

// A word or a file that cannot be used as given: exit 2, nothing written.
class InputError : public CliError {
 public:
  explicit InputError(std::string message) : CliError(ExitUsage, std::move(message)) {}
};

// A command line that does not say what to do: exit 2, and a pointer to --help.
class UsageError : public InputError {
 public:
  using InputError::InputError;
};

}  // namespace velstora::cli
