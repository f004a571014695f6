/*
 * Holds the command and option tables and looks rows up by exact name. The two are joined by bits:
 * a command takes an option when its mask has that option's bit, so a new option needs a bit of
 * its own, a row, and a place in the mask of each command that takes it.
 */
#include "cli/commands.h"

#include <array>

#include "cli/messages.h"
#include "platform/systemnames.h"

namespace velstora::cli {
namespace {

enum OptionBit : unsigned {
  SlotBit = 1u << 0,
  CharacterBit = 1u << 1,
  JsonBit = 1u << 2,
  NoBackUpBit = 1u << 3,
  FromBit = 1u << 4,
};

// The parser tests the flag pointer first and uses the value pointer when that is null, so a row
// with both null would make it write through a null member pointer.
constexpr std::array OptionTable{
    Option{"--slot", SlotBit, nullptr, &CommandLine::Slot},
    Option{"--character", CharacterBit, nullptr, &CommandLine::Character},
    Option{"--json", JsonBit, &CommandLine::Json, nullptr},
    Option{"--no-backup", NoBackUpBit, &CommandLine::NoBackUp, nullptr},
    Option{"--from", FromBit, nullptr, &CommandLine::From},
};

// In the order --help lists them.
constexpr std::array CommandTable{
    Command{"show", "FILE [--slot N] [--character C] [--json]", ShowHelpText,
            SlotBit | CharacterBit | JsonBit, 1, false, ShowCommand},
    Command{"set", "FILE --slot N --character C [--no-backup] FIELD=VALUE ...", SetHelpText,
            SlotBit | CharacterBit | NoBackUpBit, 1, true, SetCommand},
    Command{"diff", "OLD NEW [--json]", DiffHelpText, JsonBit, 2, false, DiffCommand},
    Command{"restore", RestoreSynopsis, RestoreHelpText, FromBit, 1, false, RestoreCommand},
    Command{"history", "FILE [--json]", HistoryHelpText, JsonBit, 1, false, HistoryCommand,
            HistoryPlaceText},
};

}  // namespace

std::span<const Command> Commands() {
  return CommandTable;
}

std::span<const Option> Options() {
  return OptionTable;
}

// The pointer leads into the static table, so it stays valid for the whole run and needs no
// freeing.
const Command* CommandNamed(std::string_view name) {
  for (const Command& command : CommandTable)
    if (command.Name == name) return &command;
  return nullptr;
}

const Option* OptionNamed(std::string_view name) {
  for (const Option& option : OptionTable)
    if (option.Name == name) return &option;
  return nullptr;
}

}  // namespace velstora::cli
