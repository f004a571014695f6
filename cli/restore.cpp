#include "cli/commands.h"
#include "cli/savefile.h"

namespace velstora::cli {

int RestoreCommand(const CommandLine& line, std::ostream& err, const CliHooks& hooks) {
  // The file itself may be of any size: restoring is how a damaged save is mended.
  LoadedFile file = ReadFile(line.Files[0], SizeRule::Any);
  if (hooks.BeforeWrite) hooks.BeforeWrite();
  const Outcome restored = file.Session->Restore();
  ThrowUnlessOk(restored);
  err << restored.Text << '\n';
  return ExitOk;
}

}  // namespace velstora::cli
