/*
 * Turns the argument words into a CommandLine or throws UsageError. The first word picks the
 * command; the rest are split into options, checked at once against that command, and plain words,
 * kept in order until the loop ends. Only then do the plain words become files and assignments, so
 * options may stand before or after them.
 */
#include "cli/args.h"

#include <string_view>

#include "cli/clierror.h"
#include "platform/exceptions.h"
#include "platform/widthfold.h"

namespace velstora::cli {
namespace {

std::optional<CommandKind> CommandNamed(std::string_view word) {
  if (word == "show") return CommandKind::Show;
  if (word == "set") return CommandKind::Set;
  if (word == "diff") return CommandKind::Diff;
  if (word == "restore") return CommandKind::Restore;
  if (word == "history") return CommandKind::History;
  return std::nullopt;
}

bool IsHelp(std::string_view word) {
  return word == "--help" || word == "-h";
}

// An option some command takes.
bool IsOption(std::string_view option) {
  // Has to list every option that Takes knows: the parser asks here first, so an option missing
  // here is refused as unknown for every command.
  return option == "--slot" || option == "--character" || option == "--json" ||
         option == "--no-backup" || option == "--from";
}

// Which options each command takes.
bool Takes(CommandKind kind, std::string_view option) {
  const bool record = kind == CommandKind::Show || kind == CommandKind::Set;
  if (option == "--slot" || option == "--character") return record;
  if (option == "--json")
    return kind == CommandKind::Show || kind == CommandKind::Diff || kind == CommandKind::History;
  if (option == "--no-backup") return kind == CommandKind::Set;
  if (option == "--from") return kind == CommandKind::Restore;
  return false;
}

void SetOnce(std::optional<std::string>& target, const std::string& option, std::string value) {
  // The optional is tested, not its text, so a repeat is refused even with the same value or after
  // an empty one.
  if (target) throw UsageError(SubstituteArg(OptionTwiceText, option));
  target = std::move(value);
}

// Runs after all options are read, because set checks here that both slot and character were
// given.
void TakePositionals(CommandLine& line, std::vector<std::string> words) {
  std::size_t files = 1;
  if (line.Kind == CommandKind::Diff) files = 2;
  if (line.Kind == CommandKind::Set) {
    if (words.empty()) throw UsageError(WrongFileCountText);
    for (std::size_t i = 1; i < words.size(); ++i) {
      // As the boxes take what an input method types: "統制率＝９０" is 統制率=90.
      const std::string word = FoldFullWidth(words[i]);
      // The first '=' divides the word: "a=b=c" gives field "a" and value "b=c".
      const auto eq = word.find('=');
      if (eq == std::string::npos) throw UsageError(SubstituteArg(NoEqualsText, words[i]));
      line.Assignments.push_back({word.substr(0, eq), word.substr(eq + 1)});
    }
    // Leaves just the file name, so that the count check shared with the other commands sees one
    // word.
    words.resize(1);
    if (!line.Slot || !line.Character) throw UsageError(SetNeedsRecordText);
    if (line.Assignments.empty()) throw UsageError(SetNeedsAssignmentText);
  }
  if (words.size() != files) throw UsageError(WrongFileCountText);
  line.Files = std::move(words);
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  if (args.empty()) throw UsageError(NoCommandText);
  if (IsHelp(args[0]) || args[0] == "--version") {
    line.Kind = IsHelp(args[0]) ? CommandKind::Help : CommandKind::Version;
    if (args.size() > 1) throw UsageError(SubstituteArg(UnexpectedWordText, args[1]));
    return line;
  }
  const auto kind = CommandNamed(args[0]);
  if (!kind) {
    // A known option ahead of the command gets its own message, without its value: "--slot=3" is
    // named as "--slot".
    if (args[0].starts_with("-")) {
      const std::string option = args[0].substr(0, args[0].find('='));
      if (IsOption(option)) throw UsageError(SubstituteArg(OptionBeforeCommandText, option));
      throw UsageError(SubstituteArg(UnknownOptionText, args[0]));
    }
    throw UsageError(SubstituteArg(UnknownCommandText, args[0]));
  }
  line.Kind = *kind;

  std::vector<std::string> words;
  bool options = true;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& word = args[i];
    if (!options || word == "-" || !word.starts_with("-")) {
      words.push_back(word);
      continue;
    }
    if (word == "--") {
      options = false;
      continue;
    }
    if (IsHelp(word)) {
      // A fresh CommandLine has Kind Help, so nothing collected so far remains. Later words go
      // unread, but a mistake earlier in the line has already thrown.
      line = CommandLine{};
      return line;
    }
    // "--slot 3" and "--slot=3" alike.
    const auto eq = word.find('=');
    const std::string option = word.substr(0, eq);
    if (!IsOption(option)) throw UsageError(SubstituteArg(UnknownOptionText, option));
    if (!Takes(line.Kind, option)) throw UsageError(SubstituteArg(OptionNotForCommandText, option));
    if (option == "--json" || option == "--no-backup") {
      bool& flag = option == "--json" ? line.Json : line.NoBackUp;
      // A flag takes no value, so "--json=1" is refused.
      if (eq != std::string::npos) throw UsageError(SubstituteArg(UnknownOptionText, word));
      if (flag) throw UsageError(SubstituteArg(OptionTwiceText, option));
      flag = true;
      continue;
    }
    std::string value;
    if (eq != std::string::npos) {
      value = word.substr(eq + 1);
    } else if (i + 1 < args.size()) {
      // Takes the next word whatever it looks like: "--slot --json" gives the slot the text
      // "--json". The increment keeps the loop from reading it again.
      value = args[++i];
    } else {
      throw UsageError(SubstituteArg(OptionNeedsValueText, option));
    }
    SetOnce(option == "--slot"        ? line.Slot
            : option == "--character" ? line.Character
                                      : line.From,
            option, std::move(value));
  }
  TakePositionals(line, std::move(words));
  return line;
}

}  // namespace velstora::cli
