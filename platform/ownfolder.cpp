#include "platform/ownfolder.h"

#include <cerrno>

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

int NameTakenCode() {
  return EEXIST;
}

}  // namespace velstora
