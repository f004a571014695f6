/*
 * Sorts GetLastError's codes into the causes that CauseOfErrno gives for errno values, so the
 * layers above need not know the system.
 */
#include <windows.h>

#include "platform/result.h"

namespace velstora {

SystemCause CauseOfSystemError(int error) {
  // The codes are DWORDs carried in an int. An errno value must not come here: EACCES is 13, which
  // is ERROR_INVALID_DATA in this numbering and would end as Other.
  switch (static_cast<DWORD>(error)) {
    case ERROR_SUCCESS:
      return SystemCause::None;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return SystemCause::NotFound;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return SystemCause::Exists;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case 1295:  // ERROR_DISK_QUOTA_EXCEEDED
      return SystemCause::DiskFull;
    case ERROR_WRITE_PROTECT:
      return SystemCause::ReadOnlyVolume;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
      return SystemCause::HeldOpen;
    case ERROR_FILENAME_EXCED_RANGE:
      return SystemCause::NameTooLong;
    // Windows also gives this code for deleting a file marked read-only, so NoPermission does not
    // prove that rights are missing.
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
      return SystemCause::NoPermission;
    case ERROR_CRC:
    case ERROR_IO_DEVICE:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
      return SystemCause::IoError;
    case ERROR_CANT_RESOLVE_FILENAME:
    case ERROR_DIRECTORY:
      return SystemCause::Refused;
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION:
      return SystemCause::Unsupported;
    default:
      return SystemCause::Other;
  }
}

}  // namespace velstora
