#include "platform/lockfolder_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velstora {

namespace {

bool OwnedByUs(int fd, bool privateToUs) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
  return !privateToUs || (st.st_mode & 077) == 0;
}

// The runtime folder as the session made it; we only insist that it is ours.
UniqueFd OpenRuntimeDir(const std::string& dir, std::string& path) {
  if (dir.empty() || dir.front() != '/') return {};
  UniqueFd fd(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.Valid() || !OwnedByUs(fd.Get(), false)) return {};
  path = dir;
  return fd;
}

// Under a shared temporary root anybody may have put something in our folder's place first, so
// the folder must be a real folder (not a link), ours, and closed to everybody else.
UniqueFd OpenPrivateTempDir(const std::string& root, std::string& path) {
  if (root.empty()) return {};
  const std::string dir = root + "/velstora-" + std::to_string(geteuid());
  const bool created = mkdir(dir.c_str(), 0700) == 0;
  UniqueFd fd(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.Valid()) return {};
  // A umask may have taken our own bits away from a folder we just made.
  if (created) fchmod(fd.Get(), 0700);
  if (!OwnedByUs(fd.Get(), true)) return {};
  path = dir;
  return fd;
}

}  // namespace

UniqueFd OpenLockFolder(const LockFolders& folders, std::string& path) {
  UniqueFd dir = OpenRuntimeDir(folders.RuntimeDir, path);
  if (!dir.Valid()) dir = OpenPrivateTempDir(folders.TempRoot, path);
  return dir;
}

}  // namespace velstora
