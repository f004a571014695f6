/*
 * Turns the argument words into a CommandLine, throwing at the first word that does not fit. Help
 * and version are settled first; then the first word picks a command row, whose option mask, file
 * count and Assignments flag decide what may follow. Options are stored at once through the member
 * pointers in their rows, while the other words are gathered and sorted out after the loop, so
 * files and options may be mixed.
 */
#include "cli/args.h"

#include <string_view>

#include "base/exceptions.h"
#include "base/widthfold.h"
#include "cli/clierror.h"
#include "cli/commands.h"

namespace velstora::cli {
namespace {

bool IsHelp(std::string_view word) {
  return word == "--help" || word == "-h";
}

// An empty value counts as given: "--slot=" followed by "--slot=3" is refused as a repeat.
void SetOnce(std::optional<std::string>& target, const std::string& option, std::string value) {
  if (target) throw UsageError(SubstituteArg(OptionTwiceText, option));
  target = std::move(value);
}

// Must run after the options are read, since it tests Slot and Character.
void TakePositionals(CommandLine& line, std::vector<std::string> words) {
  const Command& command = *line.Named;
  if (command.Assignments) {
    if (words.empty()) throw UsageError(WrongFileCountText);
    for (std::size_t i = command.Files; i < words.size(); ++i) {
      // As the boxes take what an input method types: "統制率＝９０" is 統制率=90.
      const std::string word = FoldFullWidth(words[i]);
      // The first "=" splits the word, so "A=B=C" gives the field "A" and the value "B=C".
      const auto eq = word.find('=');
      if (eq == std::string::npos) throw UsageError(SubstituteArg(NoEqualsText, words[i]));
      line.Assignments.push_back({word.substr(0, eq), word.substr(eq + 1)});
    }
    // Leaves just the files for the count below. The check for no words matters here: without it,
    // resize would add an empty file name and the count would pass.
    words.resize(command.Files);
    if (!line.Slot || !line.Character) throw UsageError(SetNeedsRecordText);
    if (line.Assignments.empty()) throw UsageError(SetNeedsAssignmentText);
  }
  if (words.size() != command.Files) throw UsageError(WrongFileCountText);
  line.Files = std::move(words);
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  if (args.empty()) throw UsageError(NoCommandText);
  if (IsHelp(args[0]) || args[0] == "--version") {
    line.Asked = IsHelp(args[0]) ? Request::Help : Request::Version;
    if (args.size() > 1) throw UsageError(SubstituteArg(UnexpectedWordText, args[1]));
    return line;
  }
  line.Named = CommandNamed(args[0]);
  if (!line.Named) {
    if (args[0].starts_with("-")) {
      // Cuts "--slot=3" to "--slot", so that a known option placed too early gets its own message.
      const std::string option = args[0].substr(0, args[0].find('='));
      if (OptionNamed(option)) throw UsageError(SubstituteArg(OptionBeforeCommandText, option));
      throw UsageError(SubstituteArg(UnknownOptionText, args[0]));
    }
    throw UsageError(SubstituteArg(UnknownCommandText, args[0]));
  }
  line.Asked = Request::Command;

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
    // Drops what was parsed so far; a default CommandLine asks for help.
    if (IsHelp(word)) return CommandLine{};
    // "--slot 3" and "--slot=3" alike.
    const auto eq = word.find('=');
    const std::string name = word.substr(0, eq);
    const Option* option = OptionNamed(name);
    if (!option) throw UsageError(SubstituteArg(UnknownOptionText, name));
    if (!(line.Named->Options & option->Bit))
      throw UsageError(SubstituteArg(OptionNotForCommandText, name));
    if (option->Flag) {
      bool& flag = line.*option->Flag;
      if (eq != std::string::npos) throw UsageError(SubstituteArg(UnknownOptionText, word));
      if (flag) throw UsageError(SubstituteArg(OptionTwiceText, name));
      flag = true;
      continue;
    }
    std::string value;
    if (eq != std::string::npos) {
      value = word.substr(eq + 1);
    } else if (i + 1 < args.size()) {
      // Steps past the value too, or the loop would take it for a file.
      value = args[++i];
    } else {
      throw UsageError(SubstituteArg(OptionNeedsValueText, name));
    }
    SetOnce(line.*option->Value, name, std::move(value));
  }
  TakePositionals(line, std::move(words));
  return line;
}

}  // namespace velstora::cli
