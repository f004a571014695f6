#pragma once

#include <optional>
#include <string>
#include <vector>

namespace velstora::cli {

struct Command;

// What the command line asks for: the help, the version, or a command of the table (commands.h).
enum class Request { Help, Version, Command };

// One FIELD=VALUE of set: the field's word and the value's text, with full-width forms read as
// their ASCII ones (FoldFullWidth), as the window's boxes take them.
struct Assignment {
  std::string Field;
  std::string Value;
};

// The command line taken apart; slot and character are still the user's words, checked by the
// command (lookup.h), so that every refusal names what was typed.
struct CommandLine {
  Request Asked = Request::Help;
  const Command* Named = nullptr;  // the command, when Asked is Request::Command
  std::vector<std::string> Files;
  std::optional<std::string> Slot;
  std::optional<std::string> Character;
  bool Json = false;
  bool NoBackUp = false;            // set: write even when no backup can be made
  std::optional<std::string> From;  // restore: the generation's word (a number, or "original")
  std::vector<Assignment> Assignments;
};

// Throws UsageError for an unknown command or option, a missing option value, an option twice,
// an option the command does not take, or the wrong number of files. "--" ends the options, so
// a file whose name starts with "-" can be named.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

}  // namespace velstora::cli
