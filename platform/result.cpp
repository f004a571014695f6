/*
 * Sorts error numbers into causes and builds the player's words and Results from them. A number
 * first becomes a SystemCause, by CauseOfErrno or the system's own CauseOfSystemError, and
 * CauseWords then picks the sentence. None means success throughout: it has no words, so FromCause
 * gives an Ok Result and WithReason leaves its text alone.
 */
#include "platform/result.h"

#include <cerrno>

#include "base/exceptions.h"
#include "platform/filetexts.h"

namespace velstora {

SystemCause CauseOfErrno(int error) {
  switch (error) {
    case 0:
      return SystemCause::None;
    case ENOENT:
      return SystemCause::NotFound;
    case EEXIST:
      return SystemCause::Exists;
    case ENOSPC:
#ifdef EDQUOT
    // Not every C library defines EDQUOT, hence the guard; a used-up quota counts as a full disk.
    case EDQUOT:
#endif
    case EFBIG:
      return SystemCause::DiskFull;
    case EROFS:
      return SystemCause::ReadOnlyVolume;
    case ETXTBSY:
    case EBUSY:
      return SystemCause::HeldOpen;
    case ENAMETOOLONG:
      return SystemCause::NameTooLong;
    case EACCES:
    case EPERM:
      return SystemCause::NoPermission;
    case EIO:
      return SystemCause::IoError;
    case ELOOP:
    case ENOTDIR:
      return SystemCause::Refused;
    case ENOSYS:
    case ENOTSUP:
      return SystemCause::Unsupported;
    default:
      return SystemCause::Other;
  }
}

std::string CauseWords(SystemCause cause, int error) {
  switch (cause) {
    case SystemCause::None:
      return {};
    case SystemCause::NotFound:
      return NotFoundWords;
    case SystemCause::Exists:
      return ExistsWords;
    case SystemCause::DiskFull:
      return DiskFullWords;
    case SystemCause::ReadOnlyVolume:
      return ReadOnlyVolumeWords;
    // CauseOfErrno never gives this cause, since EACCES becomes NoPermission; a caller that knows
    // the file is read-only passes it in.
    case SystemCause::ReadOnlyFile:
      return ReadOnlyFileWords;
    case SystemCause::HeldOpen:
      return HeldOpenWords;
    case SystemCause::NameTooLong:
      return NameTooLongWords;
    case SystemCause::NoPermission:
      return NoPermissionWords;
    case SystemCause::IoError:
      return IoErrorWords;
    case SystemCause::Refused:
      return RefusedWords;
    case SystemCause::Unsupported:
      return UnsupportedWords;
    case SystemCause::Other:
      break;
  }
  // Other breaks out to here, so the number is shown only when no cause fits, as for EINVAL.
  return SubstituteArg(OtherWords, std::to_string(error));
}

std::string SystemErrorWords(int error) {
  return CauseWords(CauseOfSystemError(error), error);
}

std::string WithReason(std::string text, SystemCause cause, int error) {
  const std::string words = CauseWords(cause, error);
  if (words.empty()) return text;
  // The line break goes in only between two texts, so an empty text gives the words alone.
  if (!text.empty()) text += '\n';
  return text + words;
}

Result FromCause(SystemCause cause, int error) {
  if (cause == SystemCause::None) return {};
  return Result::Failed(cause, error, CauseWords(cause, error));
}

Result FromErrno(int error) {
  return FromCause(CauseOfErrno(error), error);
}

Result FromSystemError(int error) {
  return FromCause(CauseOfSystemError(error), error);
}

}  // namespace velstora
