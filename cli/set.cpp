#include <set>

#include "cli/clierror.h"
#include "cli/commands.h"
#include "cli/lookup.h"
#include "cli/savefile.h"
#include "components/zebbkup.h"
#include "core/charsheet.h"
#include "platform/sysutils.h"

namespace velstora::cli {

int SetCommand(const CommandLine& line, std::ostream& err, const CliHooks& hooks) {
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

  const std::string& name = line.Files[0];
  LoadedFile file = ReadFile(name);
  // The record goes through the boxes' own binding: shown, the typed texts put in the named
  // boxes, stored. All nine texts are known to convert, so the store writes them all or none.
  SheetTexts texts;
  ShowRecord(*file.Image, character, slot, texts);
  for (const auto& assignment : line.Assignments)
    texts[FindField(assignment.Field)] = assignment.Value;
  StoreRecord(*file.Image, character, slot, texts);

  if (hooks.BeforeWrite) hooks.BeforeWrite();
  // Checked before the backup, so that it holds the file we read; and again before the save,
  // which replaces whatever the name holds then.
  EnsureUnchanged(name, file.Identity);
  TZebBackUpFile backup;
  backup.OrgFileName = Trim(name);
  backup.BackUpFileName.clear();
  // As in the window, a failed backup does not stop the write; here it is at least said.
  if (!backup.BackUp()) err << backup.ErrMsg << '\n';
  EnsureUnchanged(name, file.Identity);
  if (!file.Image->Save()) throw CliError(ExitWrite, file.Image->ErrMsg);
  err << WrittenText << '\n';
  return ExitOk;
}

}  // namespace velstora::cli
