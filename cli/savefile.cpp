#include "cli/savefile.h"

#include "cli/clierror.h"
#include "core/savelayout.h"

namespace velstora::cli {

LoadedFile ReadFile(const std::string& name, SizeRule rule) {
  LoadedFile file;
  file.Name = name;
  file.Image = std::make_unique<TZebFileDump>();
  file.Image->FileName = name;
  // The identity on both sides of the read, and the hash of what was read: all equal, or the
  // bytes we hold may not be the file's.
  const auto before = IdentifyFile(name);
  if (!file.Image->Load()) throw InputError(file.Image->ErrMsg);
  const auto after = IdentifyFile(name);

  const auto size = file.Image->GetSize();
  file.Bytes = file.Image->Bytes();
  if (!before || before != after || before->Size != size ||
      before->ContentHash != HashBytes(file.Bytes.data(), file.Bytes.size()))
    throw InputError(SubstituteArg(ChangedWhileReadingText, name));
  file.Identity = *before;

  if (rule == SizeRule::Save && size < MinimumSaveSize)
    throw InputError(SubstituteArg(TooShortForSaveText, name));
  return file;
}

void EnsureUnchanged(const std::string& name, const FileIdentity& read) {
  if (IdentifyFile(name) != read)
    throw CliError(ExitWrite, SubstituteArg(ChangedSinceReadText, name));
}

}  // namespace velstora::cli
