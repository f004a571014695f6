#pragma once

// Why a step on the system failed, in the terms a player can act on; the platform tells it from the
// system's own error, the exceptions and results carry it up.
namespace velstora {

// What a player can act on, whatever the system called it.
enum class SystemCause {
  None,
  NotFound,        // no such file or folder
  Exists,          // the name is taken
  DiskFull,        // no room (or quota) left
  ReadOnlyVolume,  // the file system (or medium) takes no writes
  ReadOnlyFile,    // the file (its mode, or Windows' read-only attribute) takes no writes
  HeldOpen,        // another program holds the file open and shares it with nobody
  NameTooLong,     // a name or path longer than the system takes
  NoPermission,    // the user may not do this here
  IoError,         // the device failed
  Refused,         // a link, or something other than a folder, stands on the way
  Unsupported,     // the file system has no such call
  Other,
};

}  // namespace velstora
