#pragma once

#include <cstdint>
#include <string>

#include "platform/fd.h"
#include "platform/heldfile.h"

// For the POSIX sources of this folder only.
namespace velstora {

struct HeldFile::THeld {
  std::string Name;  // as given
  UniqueFd File;     // the file itself, read-only
  // The folder of the file the name leads to, and the file's last name in it; Folder invalid when
  // it could not be held (every step then goes by the name). Readable false: held as a path
  // alone (a folder we may write but not read), which can be neither listed nor synced.
  UniqueFd Folder;
  bool FolderReadable = false;
  std::string FolderPath;
  std::string Base;
  bool ViaLink = false;  // the name is a link: where it leads is asked of the name itself
  std::int64_t Size = 0;
  InputFile::Failure Why = InputFile::Failure::None;
  int Error = 0;

  bool Placed() const { return File.Valid() && Folder.Valid(); }
};

}  // namespace velstora
