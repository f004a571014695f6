/*
 * Writes the --help and --version texts to the stream it is given. The help is put together from
 * fixed texts and from the lists of commands, character captions and sheet fields, so an entry
 * added to one of those lists appears here too.
 */
#include <algorithm>
#include <string>
#include <string_view>

#include "base/exceptions.h"
#include "base/version.h"
#include "cli/commands.h"
#include "cli/messages.h"
#include "cli/table.h"
#include "core/savelayout.h"
#include "platform/systemnames.h"

namespace velstora::cli {

void PrintHelp(std::ostream& out) {
  out << HelpHeadText;
  for (const Command& command : Commands()) {
    out << "  velstora-cli " << command.Name << ' ' << command.Synopsis << '\n';
    const std::string help =
        SubstituteArg(command.Help, command.SystemHelp ? command.SystemHelp() : "");
    for (std::string_view rest = help; !rest.empty();) {
      // Takes one line with its newline, or all that is left when no newline follows: for "ab\ncd"
      // end is 3, then 2. The loop test keeps rest.size() - 1 from wrapping.
      const std::size_t end = std::min(rest.find('\n'), rest.size() - 1) + 1;
      out << "      " << rest.substr(0, end);
      rest.remove_prefix(end);
    }
  }
  out << "  velstora-cli --help | --version\n\n" << HelpSlotText << HelpCharacterText;
  for (std::size_t c = 0; c < CharacterCaptions.size(); ++c)
    out << ' ' << c + 1 << '=' << CharacterCaptions[c];
  out << HelpFieldText;
  TextTable fields({{FieldNameHeading, Align::Left}, {FieldKeyHeading, Align::Left}});
  for (const auto& field : SheetFields)
    fields.AddRow({std::string("  ") + field.Caption, field.Key});
  fields.Print(out);
  out << HelpTailText << OutputEncodingText();
}

void PrintVersion(std::ostream& out) {
  out << "velstora-cli " << VersionText << '\n';
}

}  // namespace velstora::cli
