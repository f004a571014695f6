/*
 * Opens a save for the commands and turns a session's Outcome into an exception that carries the
 * exit code.
 */
#include "cli/savefile.h"

#include "cli/clierror.h"

namespace velstora::cli {

LoadedFile ReadFile(const std::string& name, SizeRule rule) {
  LoadedFile file;
  file.Name = name;
  file.Image = std::make_unique<TZebFileDump>();
  file.BackUp = std::make_unique<TZebBackUpFile>();
  // The session is built on the image object, whose address stays the same when LoadedFile is
  // moved, because a unique_ptr owns it.
  file.Session = std::make_unique<SaveSession>(*file.Image);
  ThrowUnlessOk(file.Session->Open(name, rule));
  file.Bytes = file.Image->Bytes();
  return file;
}

void ThrowUnlessOk(const Outcome& outcome) {
  switch (outcome.Why) {
    case Cause::Done:
      return;
    case Cause::CannotRead:
    case Cause::TooShort:
    case Cause::TooLarge:
    case Cause::ChangedWhileReading:
    case Cause::NothingOpen:
    case Cause::NoBackUpFile:
    case Cause::BackUpIsTheFile:
      throw InputError(outcome.Text);
    case Cause::NoBackUp:
      // The hint names an option restore lacks, so RestoreCommand handles this cause before
      // calling here.
      throw CliError(ExitWrite, outcome.Text + "\n" + NoBackUpHintText);
    case Cause::Damaged:
    case Cause::ChangedSinceRead:
    case Cause::Busy:
    case Cause::Refused:
    case Cause::WriteFailed:
      break;
  }
  throw CliError(ExitWrite, outcome.Text);
}

}  // namespace velstora::cli
