#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "components/zebfileio.h"
#include "platform/fileidentity.h"

namespace velstora::cli {

// A file read whole through the window's file image, with what the file was when it was read.
struct LoadedFile {
  std::string Name;
  std::unique_ptr<TZebFileDump> Image;  // FileName = Name, Offset 0
  std::vector<uint8_t> Bytes;           // the image's bytes, for comparing and copying
  FileIdentity Identity;
};

enum class SizeRule { Save, Any };

// Loads name through TZebFileDump. Throws InputError with the image's ErrMsg when the file cannot
// be read, when it changed while it was read, and (SizeRule::Save) with TooShortForSaveText when
// it ends before the last record.
LoadedFile ReadFile(const std::string& name, SizeRule rule = SizeRule::Save);

// Throws CliError (ExitWrite) when name no longer leads to the file as it was read: another
// program wrote or replaced it meanwhile, and writing now would drop its change.
void EnsureUnchanged(const std::string& name, const FileIdentity& read);

}  // namespace velstora::cli
