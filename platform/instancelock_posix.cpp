#include "platform/instancelock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "platform/fd.h"
#include "platform/lockfolder_posix.h"

namespace velstora {

namespace {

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
  const UniqueFd dir = OpenLockFolder(folders, dirPath);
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
