#include "platform/durablefile_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

#include "platform/durablefile.h"

namespace velstora {
namespace {

int Errno(int fallback = EIO) {
  return errno != 0 ? errno : fallback;
}

}  // namespace

unsigned long CurrentProcess() {
  return static_cast<unsigned long>(::getpid());
}

bool ProcessGone(unsigned long pid) {
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

int WriteAll(int fd, const void* data, std::size_t size) {
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, std::min<std::size_t>(size, std::size_t{1} << 30));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Errno();
    if (n == 0) return ENOSPC;  // no progress: as good as a full disk, and no endless loop
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

int SyncFile(int fd) {
  for (;;) {
    if (::fsync(fd) == 0) return 0;
    if (errno != EINTR) return Errno();
  }
}

int SyncFolder(int folder, bool readable, int onSameFs) {
  if (readable) {
    const int rc = SyncFile(folder);
    if (rc != EINVAL) return rc;  // done, or failed for good
  }
  for (;;) {
    if (::syncfs(onSameFs >= 0 ? onSameFs : folder) == 0) return 0;
    if (errno != EINTR) return Errno();
  }
}

int CloseChecked(int fd) {
  if (fd < 0) return 0;
  return ::close(fd) == 0 || errno == EINTR ? 0 : Errno();
}

void ClearLeftovers(int folder, const std::string& base) {
  const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(listing), ::closedir);
  if (!dir) {
    ::close(listing);
    return;
  }
  std::vector<std::string> gone;
  while (const dirent* entry = ::readdir(dir.get())) {
    const auto owner = TemporaryOwner(entry->d_name, base, NAME_MAX);
    if (owner && *owner != CurrentProcess() && ProcessGone(*owner))
      gone.emplace_back(entry->d_name);
  }
  for (const auto& name : gone) ::unlinkat(folder, name.c_str(), 0);
}

int LinkNew(int folder, const std::string& from, const std::string& to, bool readable,
            int onSameFs) {
  const int rc = ::linkat(folder, from.c_str(), folder, to.c_str(), 0) == 0 ? 0 : Errno();
  ::unlinkat(folder, from.c_str(), 0);
  if (rc != 0) return rc;
  return SyncFolder(folder, readable, onSameFs);
}

int OpenTemporary(int folder, const std::string& base, int& fd, std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = TemporaryName(base, NAME_MAX);
    fd = ::openat(folder, name.c_str(),
                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd >= 0) return 0;
    if (errno != EEXIST) return Errno();
  }
  return EEXIST;
}

}  // namespace velstora
