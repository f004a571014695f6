#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "components/zebbkup.h"
#include "components/zebfileio.h"
#include "core/outcome.h"
#include "core/savesession.h"

namespace velstora::cli {

// A file opened through the save session, on a file image and a backup component of its own.
struct LoadedFile {
  std::string Name;
  std::unique_ptr<TZebFileDump> Image;  // FileName = Name, Offset 0
  std::unique_ptr<TZebBackUpFile> BackUp;
  std::unique_ptr<SaveSession> Session;
  std::vector<uint8_t> Bytes;  // the image's bytes as read, for comparing and printing
};

// Opens name through the session. Throws the session's refusal (see ThrowUnlessOk).
LoadedFile ReadFile(const std::string& name, SizeRule rule = SizeRule::Save);

// Throws CliError with the outcome's text unless it is Ok: exit 2 when the files could not be
// used as given (nothing was written), 3 when a write was refused as unsafe or failed.
void ThrowUnlessOk(const Outcome& outcome);

}  // namespace velstora::cli
