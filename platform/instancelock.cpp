#include "platform/instancelock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace velstora {

namespace {

// A folder descriptor that closes itself.
class Fd {
 public:
  explicit Fd(int fd = -1) : FFd(fd) {}
  ~Fd() {
    if (FFd >= 0) close(FFd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int Get() const { return FFd; }
  int Release() {
    const int fd = FFd;
    FFd = -1;
    return fd;
  }

 private:
  int FFd;
};

bool OwnedByUs(int fd, bool privateToUs) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
  return !privateToUs || (st.st_mode & 077) == 0;
}

// The runtime folder as the session made it; we only insist that it is ours.
int OpenRuntimeDir(const std::string& dir, std::string& path) {
  if (dir.empty() || dir.front() != '/') return -1;
  Fd fd(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.Get() < 0 || !OwnedByUs(fd.Get(), false)) return -1;
  path = dir;
  return fd.Release();
}

// Under a shared temporary root anybody may have put something in our folder's place first, so
// the folder must be a real folder (not a link), ours, and closed to everybody else.
int OpenPrivateTempDir(const std::string& root, std::string& path) {
  if (root.empty()) return -1;
  const std::string dir = root + "/velstora-" + std::to_string(geteuid());
  const bool created = mkdir(dir.c_str(), 0700) == 0;
  Fd fd(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (fd.Get() < 0) return -1;
  // A umask may have taken our own bits away from a folder we just made.
  if (created) fchmod(fd.Get(), 0700);
  if (!OwnedByUs(fd.Get(), true)) return -1;
  path = dir;
  return fd.Release();
}

bool UsableName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

}  // namespace

LockFolders DefaultLockFolders() {
  LockFolders folders;
  if (const char* dir = std::getenv("XDG_RUNTIME_DIR")) folders.RuntimeDir = dir;
  return folders;
}

InstanceLock::InstanceLock(const std::string& name, const LockFolders& folders) {
  if (!UsableName(name)) return;
  std::string dirPath;
  int dirFd = OpenRuntimeDir(folders.RuntimeDir, dirPath);
  if (dirFd < 0) dirFd = OpenPrivateTempDir(folders.TempRoot, dirPath);
  if (dirFd < 0) return;
  Fd dir(dirFd);
  FPath = dirPath + "/" + name;

  // Read access is enough for flock; O_NONBLOCK keeps a planted FIFO from hanging the start.
  Fd file(openat(dir.Get(), name.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK,
                 0600));
  if (file.Get() < 0) return;
  struct stat st {};
  if (fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return;

  int result;
  do {
    result = flock(file.Get(), LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) {
    FFd = file.Release();
    FState = Acquired;
  } else if (errno == EWOULDBLOCK) {
    FState = HeldByAnother;
  }
  // The file stays where it is: removing it would let a later start lock a new file while an
  // older copy still holds the old one.
}

InstanceLock::~InstanceLock() {
  if (FFd >= 0) close(FFd);
}

}  // namespace velstora
