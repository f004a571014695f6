#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "cli/args.h"

namespace velstora::cli {

// Lets a test act between a command's read and its write, as another program might.
struct CliHooks {
  std::function<void()> BeforeWrite;
};

// Where a command speaks: tables and JSON to Out, messages to Err.
struct CommandIo {
  std::ostream& Out;
  std::ostream& Err;
  const CliHooks& Hooks;
};

// An option some command takes: a flag (--json) or one with a value (--slot 3, --slot=3). Exactly
// one of Flag and Value names the member of CommandLine it fills.
struct Option {
  std::string_view Name;
  unsigned Bit;  // its bit in Command::Options
  bool CommandLine::*Flag;
  std::optional<std::string> CommandLine::*Value;
};

// One command: what parsing accepts, what dispatch runs and what --help says all come from here.
struct Command {
  std::string_view Name;
  std::string_view Synopsis;  // after "velstora-cli NAME " in --help
  std::string_view Help;      // the lines under the synopsis in --help, each ending in "\n"
  unsigned Options;           // the Option::Bit of each option it takes
  std::size_t Files;          // the files it names
  bool Assignments;           // FIELD=VALUE words after the file, which need --slot and --character
  // Prints to io, returns the exit code; a refusal throws CliError.
  int (*Run)(const CommandLine& line, const CommandIo& io);
  // What holds only on this system, in place of the "%s" in Help (none: null).
  const char* (*SystemHelp)() = nullptr;
};

std::span<const Command> Commands();
std::span<const Option> Options();
// Null when there is none of that name.
const Command* CommandNamed(std::string_view name);
const Option* OptionNamed(std::string_view name);

// The handlers, one file each.
int ShowCommand(const CommandLine& line, const CommandIo& io);
int SetCommand(const CommandLine& line, const CommandIo& io);
int DiffCommand(const CommandLine& line, const CommandIo& io);
int RestoreCommand(const CommandLine& line, const CommandIo& io);
int HistoryCommand(const CommandLine& line, const CommandIo& io);

void PrintHelp(std::ostream& out);
void PrintVersion(std::ostream& out);

}  // namespace velstora::cli
