/*
 * Sorts raw errno values into the questions callers ask about a failure; the sets overlap, as
 * EPERM answers yes to both FolderRefused and WriteRefused, so the order in which a caller asks
 * matters.
 */
#include "platform/ownfolder.h"

#include <cerrno>

#include "platform/result.h"

namespace velstora {

bool NoRoomLeft(int error) {
#ifdef EDQUOT
  if (error == EDQUOT) return true;
#endif
  return error == ENOSPC;
}

bool NotThere(int error) {
  return error == ENOENT;
}

bool NameTaken(int error) {
  return error == EEXIST;
}

bool FolderRefused(int error) {
  return error == ELOOP || error == ENOTDIR || error == EPERM;
}

bool WriteRefused(int error) {
  return error == EACCES || error == EPERM || error == EROFS;
}

std::string FolderErrorWords(int error) {
  return CauseWords(CauseOfErrno(error), error);
}

int NameTakenCode() {
  return EEXIST;
}

}  // namespace velstora
