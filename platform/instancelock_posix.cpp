#include "platform/instancelock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "platform/fd.h"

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

bool UsableName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

}  // namespace

struct InstanceLock::THeld {
  UniqueFd Fd;
};

LockFolders DefaultLockFolders() {
  LockFolders folders;
  if (const char* dir = std::getenv("XDG_RUNTIME_DIR")) folders.RuntimeDir = dir;
  return folders;
}

InstanceLock::InstanceLock(const std::string& name, const LockFolders& folders) {
  if (!UsableName(name)) return;
  std::string dirPath;
  UniqueFd dir = OpenRuntimeDir(folders.RuntimeDir, dirPath);
  if (!dir.Valid()) dir = OpenPrivateTempDir(folders.TempRoot, dirPath);
  if (!dir.Valid()) return;
  FPath = dirPath + "/" + name;

  // Read access is enough for flock; O_NONBLOCK keeps a planted FIFO from hanging the start.
  UniqueFd file(openat(dir.Get(), name.c_str(),
                       O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600));
  if (!file.Valid()) return;
  struct stat st {};
  if (fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return;

  int result;
  do {
    result = flock(file.Get(), LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) {
    FHeld = std::make_unique<THeld>(THeld{std::move(file)});
    FState = Acquired;
  } else if (errno == EWOULDBLOCK) {
    FState = HeldByAnother;
  }
  // The file stays where it is: removing it would let a later start lock a new file while an
  // older copy still holds the old one.
}

InstanceLock::~InstanceLock() = default;

}  // namespace velstora
