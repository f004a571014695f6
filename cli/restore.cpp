#include "cli/clierror.h"
#include "cli/commands.h"
#include "cli/savefile.h"
#include "components/zebbkup.h"
#include "platform/fileops.h"
#include "platform/nameexists.h"
#include "platform/sysutils.h"

namespace velstora::cli {
namespace {

// A refused or failed replacement is a failed write; kept names where the file's old content is.
[[noreturn]] void WriteFailed(const Exception& e, const std::string& kept = {}) {
  std::string message = e.what();
  if (!kept.empty()) message += "\n" + SubstituteArg(SwapKeptText, kept);
  throw CliError(ExitWrite, message);
}

}  // namespace

int RestoreCommand(const CommandLine& line, std::ostream& err, const CliHooks& hooks) {
  const std::string& name = line.Files[0];
  // The file itself may be of any size: restoring is how a damaged save is mended.
  const LoadedFile current = ReadFile(name, SizeRule::Any);

  TZebBackUpFile component;
  const std::string backupName = component.MakeBackUpName(Trim(name));
  if (backupName.empty()) throw InputError(component.ErrMsg);
  if (!NameExists(backupName)) throw InputError(SubstituteArg(NoBackUpText, backupName));
  const LoadedFile backup = ReadFile(backupName);
  if (backup.Identity.Device == current.Identity.Device &&
      backup.Identity.Inode == current.Identity.Inode)
    throw InputError(SubstituteArg(SameAsBackUpText, name));

  // Two replacements cannot be one atomic step, and whichever goes first, a crash after it would
  // leave both names holding the same content, the other one lost. So the file's content is
  // first put, durably, under a third name, and only taken away once both names are replaced:
  // at every moment each of the two contents is in some file. A third name left by a crashed
  // swap may be the only copy of something, so it stops the next swap until the user looks.
  const std::string swapName = name + ".swap";
  if (NameExists(swapName)) throw InputError(SubstituteArg(SwapLeftText, swapName));

  if (hooks.BeforeWrite) hooks.BeforeWrite();
  EnsureUnchanged(name, current.Identity);
  EnsureUnchanged(backupName, backup.Identity);
  try {
    AtomicReplaceFile(swapName, current.Bytes.data(), current.Bytes.size());
  } catch (const Exception& e) {
    WriteFailed(e);
  }
  try {
    EnsureUnchanged(name, current.Identity);
    AtomicReplaceFile(name, backup.Bytes.data(), backup.Bytes.size());
  } catch (const Exception& e) {
    // Nothing has changed yet but the third copy.
    DeleteFile(swapName);
    WriteFailed(e);
  }
  try {
    EnsureUnchanged(backupName, backup.Identity);
    AtomicReplaceFile(backupName, current.Bytes.data(), current.Bytes.size());
  } catch (const Exception& e) {
    WriteFailed(e, swapName);
  }
  if (!DeleteFile(swapName)) err << SubstituteArg(SwapNotRemovedText, swapName) << '\n';
  err << SubstituteArg(RestoredText, name) << '\n';
  return ExitOk;
}

}  // namespace velstora::cli
