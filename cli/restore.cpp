#include "cli/clierror.h"
#include "cli/commands.h"
#include "cli/generation.h"
#include "cli/messages.h"
#include "cli/savefile.h"

namespace velstora::cli {

int RestoreCommand(const CommandLine& line, const CommandIo& io) {
  const CliHooks& hooks = io.Hooks;
  std::optional<GenerationPick> generation;
  if (line.From) {
    generation = ParseGenerationWord(*line.From);
    if (!generation) throw InputError(SubstituteArg(BadGenerationText, *line.From));
  }
  // The file itself may be of any size: restoring is how a damaged save is mended. From the
  // history, a save that is gone comes back too.
  LoadedFile file = ReadFile(line.Files[0], generation ? SizeRule::AnyOrNone : SizeRule::Any);
  if (hooks.BeforeWrite) hooks.BeforeWrite();
  const Outcome restored =
      generation ? file.Session->RestoreGeneration(*generation) : file.Session->Restore();
  // No --no-backup here: a restore that can keep no copy of the file as it is never goes on.
  if (restored.Why == Cause::NoBackUp) throw CliError(ExitWrite, restored.Text);
  ThrowUnlessOk(restored);
  // Its success is the command's result, as a table is show's.
  io.Out << restored.Text << '\n';
  return ExitOk;
}

}  // namespace velstora::cli
