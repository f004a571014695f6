#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/commands.h"

namespace velstora::cli {

// The whole program but for the process: args without the program's name; output to out,
// messages to err; returns the exit code. Never throws.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const CliHooks& hooks = {});

}  // namespace velstora::cli
