/*
 * Tells what a name itself stands for, without following a link, and removes names, using plain
 * POSIX calls and no shared state.
 */
#include "platform/fileops.h"

#include <sys/stat.h>
#include <unistd.h>

namespace velstora {

std::optional<NameStatus> LookAtName(const std::string& name) {
  struct stat st {};
  if (name.empty() || ::lstat(name.c_str(), &st) != 0) return std::nullopt;
  NameStatus status;
  status.What = S_ISREG(st.st_mode)   ? NameStatus::Kind::File
                : S_ISLNK(st.st_mode) ? NameStatus::Kind::Link
                                      : NameStatus::Kind::Other;
  status.Device = st.st_dev;
  status.Inode = st.st_ino;
  status.Permissions = st.st_mode & 07777;
  // Root passes access() even on mode 0444, so a write bit must be set as well; 0444 gives false
  // for everybody.
  status.Writable =
      (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && ::access(name.c_str(), W_OK) == 0;
  status.Owner = FileOwner{st.st_uid, st.st_gid};
  return status;
}

bool RemoveFile(const std::string& name) {
  return ::unlink(name.c_str()) == 0;
}

}  // namespace velstora
