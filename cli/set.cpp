#include <set>

#include "cli/clierror.h"
#include "cli/commands.h"
#include "cli/lookup.h"
#include "cli/messages.h"
#include "cli/savefile.h"
#include "core/charsheet.h"

namespace velstora::cli {

int SetCommand(const CommandLine& line, const CommandIo& io) {
  std::ostream& err = io.Err;
  const CliHooks& hooks = io.Hooks;
  // Every word is checked before the file is even read, so a refusal never leaves a trace.
  const int32_t slot = ParseSlot(*line.Slot);
  const int32_t character = ParseCharacter(*line.Character);
  std::set<std::size_t> named;
  for (const auto& assignment : line.Assignments) {
    const std::size_t field = FindField(assignment.Field);
    if (!named.insert(field).second)
      throw InputError(SubstituteArg(FieldTwiceText, SheetFields[field].Caption));
    ParseValue(field, assignment.Value);
  }

  LoadedFile file = ReadFile(line.Files[0]);
  // The record goes through the boxes' own binding: shown, the typed texts put in the named
  // boxes, stored. All nine texts are known to convert, so the store writes them all or none.
  SheetTexts texts;
  ShowRecord(*file.Image, character, slot, texts);
  for (const auto& assignment : line.Assignments)
    texts[FindField(assignment.Field)] = assignment.Value;
  StoreRecord(*file.Image, character, slot, texts);

  if (hooks.BeforeWrite) hooks.BeforeWrite();
  // No question can be asked here: a changed file is never written over, and a write without a
  // backup only on request.
  WriteConsent consent;
  consent.WithoutBackUp = line.NoBackUp;
  const Outcome written = file.Session->Write(consent);
  ThrowUnlessOk(written);
  err << written.Text << '\n';
  return ExitOk;
}

}  // namespace velstora::cli
