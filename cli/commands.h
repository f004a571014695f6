#pragma once

#include <functional>
#include <ostream>

#include "cli/args.h"
#include "cli/messages.h"

namespace velstora::cli {

// Lets a test act between a command's read and its write, as another program might.
struct CliHooks {
  std::function<void()> BeforeWrite;
};

// Each command prints its output to out and returns the exit code; a refusal throws CliError.
int ShowCommand(const CommandLine& line, std::ostream& out);
int SetCommand(const CommandLine& line, std::ostream& err, const CliHooks& hooks);
int DiffCommand(const CommandLine& line, std::ostream& out, std::ostream& err);
int RestoreCommand(const CommandLine& line, std::ostream& out, const CliHooks& hooks);
int HistoryCommand(const CommandLine& line, std::ostream& out, std::ostream& err);

void PrintHelp(std::ostream& out);
void PrintVersion(std::ostream& out);

}  // namespace velstora::cli
