/*
 * Keeps a folder as an open descriptor and works inside it relative to that descriptor, so
 * renaming or relinking its path later does not turn the work elsewhere. Open or OpenChild must
 * succeed first, because reading, writing, listing, removing and syncing go through FHeld. The
 * helpers hand back an errno value, 0 meaning success, and FromErrno makes the Result that callers
 * see. ReadFrom serves both ReadRegularFile, which follows links, and OwnFolder::ReadFile, which
 * refuses them.
 */
#include "platform/ownfolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "platform/durablefile.h"
#include "platform/durablefile_posix.h"
#include "platform/fd.h"
#include "platform/fileops.h"

namespace velstora {
namespace {

// Since 0 means success to the callers, a failed call that left errno unset is reported as EIO
// instead.
int Errno(int fallback = EIO) {
  return errno != 0 ? errno : fallback;
}

bool UsableName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

int ReadFrom(int folder, const std::string& name, int flags, FileContent& content) {
  // O_NONBLOCK keeps the open from waiting on a FIFO without a writer; the type is then checked on
  // the descriptor, so the file tested is the file read.
  const UniqueFd fd(
      ::openat(folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | flags));
  if (!fd.Valid()) return Errno();
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) return Errno();
  if (!S_ISREG(st.st_mode)) return EINVAL;
  // A byte more than its size: the read that finds the end then needs no larger block.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size) + 1);
  std::size_t done = 0;
  for (;;) {
    // A 10-byte file gets 11 bytes: one read brings 10, the next asks for 1 and gets 0, the end.
    // With a full block the next read would ask for 0 bytes and mistake the answer for the end,
    // hence the growth.
    if (done == bytes.size()) bytes.resize(bytes.size() + 4096);  // it may have grown
    const ssize_t n = ::read(fd.Get(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Errno();
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  // Content is assigned only from here on, so a failed read leaves the caller's old content alone.
  bytes.resize(done);
  content.Bytes = std::move(bytes);
  content.Modified = {st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
  return 0;
}

}  // namespace

struct OwnFolder::THeld {
  UniqueFd Fd;
};

OwnFolder::OwnFolder() : FHeld(std::make_unique<THeld>()) {}
// Defaulted here rather than in the header because unique_ptr needs the complete THeld to delete
// it.
OwnFolder::~OwnFolder() = default;

std::string UserDataFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data != nullptr && data[0] == '/') return data;
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') return {};
  return std::string(home) + "/.local/share";
}

std::optional<std::string> RealPath(const std::string& name) {
  if (name.empty()) return std::nullopt;
  if (char* real = ::realpath(name.c_str(), nullptr)) {
    std::string result(real);
    std::free(real);
    return result;
  }
  struct stat st {};
  // errno is tested first, before lstat can overwrite it. If lstat finds the name although
  // realpath did not, it is a link without a target.
  if (errno != ENOENT || ::lstat(name.c_str(), &st) == 0) return std::nullopt;  // a broken link
  const auto slash = name.rfind('/');
  const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  // "a.txt" gives ".", "/a.txt" gives "/", and "/x/a.txt" gives "/x".
  const std::string folder =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : name.substr(0, slash));
  if (!UsableName(base)) return std::nullopt;
  char* real = ::realpath(folder.c_str(), nullptr);
  if (real == nullptr) return std::nullopt;
  std::string result(real);
  std::free(real);
  if (result.back() != '/') result += '/';
  return result + base;
}

Result ReadRegularFile(const std::string& name, FileContent& content) {
  return FromErrno(ReadFrom(AT_FDCWD, name, 0, content));
}

Result OwnFolder::Open(const std::string& path, bool create) {
  if (path.empty()) return FromErrno(ENOENT);
  if (create) {
    // Each missing folder on the way, and its name made durable in the folder above.
    for (std::size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
      // For "/a/b" the prefixes are "/a" and then, with at equal to npos, the whole path; the
      // search starts at 1 to skip the root's slash.
      const std::string prefix = path.substr(0, at);
      if (::mkdir(prefix.c_str(), 0700) == 0) {
        const auto slash = prefix.rfind('/');
        const UniqueFd above(::open(slash == 0 ? "/" : prefix.substr(0, slash).c_str(),
                                    O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!above.Valid()) return FromErrno(Errno());
        if (const int rc = SyncFolder(above.Get(), true, above.Get())) return FromErrno(rc);
      } else if (errno != EEXIST) {
        // FolderRefused reads EPERM as a folder that must not be used, so a mkdir that was merely
        // not permitted is passed on as EACCES.
        return FromErrno(errno == EPERM ? EACCES : Errno());
      }
      if (at == std::string::npos) break;
    }
  }
  FHeld->Fd.Reset(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!FHeld->Fd.Valid()) return FromErrno(Errno());
  FPath = path;
  return FromErrno(0);
}

Result OwnFolder::OpenChild(const OwnFolder& parent, const std::string& name, bool create) {
  if (!UsableName(name)) return FromErrno(EINVAL);
  constexpr int Flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  UniqueFd fd(::openat(parent.FHeld->Fd.Get(), name.c_str(), Flags));
  if (!fd.Valid() && errno == ENOENT && create) {
    if (::mkdirat(parent.FHeld->Fd.Get(), name.c_str(), 0700) == 0) {
      if (Result rc = parent.Sync(); !rc.Ok()) return rc;
    } else if (errno != EEXIST) {
      // EEXIST means someone else made the name since the first try; the second open below then
      // decides whether it is usable.
      return FromErrno(errno == EPERM ? EACCES
                                      : Errno());  // EPERM stands for another user's folder
    }
    fd.Reset(::openat(parent.FHeld->Fd.Get(), name.c_str(), Flags));
  }
  if (!fd.Valid()) return FromErrno(Errno());
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) return FromErrno(Errno());
  // Owner and mode are read from the open descriptor, so they belong to the folder that will be
  // held, whatever its name leads to by now.
  if (st.st_uid != ::geteuid()) return FromCause(SystemCause::Refused, EPERM);
  // The mask takes in the setuid, setgid and sticky bits, so 02700 is reset just as 0755 is.
  if ((st.st_mode & 07777) != 0700 && ::fchmod(fd.Get(), 0700) != 0) return FromErrno(EACCES);
  // Replaced only after the checks above, so a refused child leaves this object holding what it
  // held before.
  FHeld->Fd = std::move(fd);
  FPath = parent.FPath;
  if (FPath.empty() || FPath.back() != '/') FPath += '/';
  FPath += name;
  return FromErrno(0);
}

Result OwnFolder::WriteNewFile(const std::string& name, const void* data, std::size_t size,
                               const FileTime& modified) const {
  if (!UsableName(name)) return FromErrno(EINVAL);
  return FromErrno(
      CreateNewAt(FHeld->Fd.Get(), name, data, size, modified.Seconds, modified.Nanoseconds));
}

void OwnFolder::ClearLeftovers() const {
  // Qualified because the bare name would find this member, not the namespace's function.
  velstora::ClearLeftovers(FHeld->Fd.Get(), {});
}

Result OwnFolder::ReadFile(const std::string& name, FileContent& content) const {
  if (!UsableName(name)) return FromErrno(EINVAL);
  // O_NOFOLLOW guards only the last part of a path; UsableName rules out slashes, so here that
  // part is the whole name.
  return FromErrno(ReadFrom(FHeld->Fd.Get(), name, O_NOFOLLOW, content));
}

Result OwnFolder::List(std::vector<FolderEntry>& entries) const {
  entries.clear();
  // A fresh open of "." gives the listing its own read position and a descriptor closedir may
  // close, while the held one stays open.
  const int fd = ::openat(FHeld->Fd.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return FromErrno(Errno());
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(fd), ::closedir);
  if (!dir) {
    // fdopendir takes over the descriptor only on success, so it is closed by hand here, after
    // errno is saved from being overwritten.
    const int rc = Errno();
    ::close(fd);
    return FromErrno(rc);
  }
  for (;;) {
    // readdir returns null both at the end and on an error; only errno tells them apart, and the
    // fstatat below may have set it in the previous round.
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (entry == nullptr) break;
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    FolderEntry found;
    found.Name = name;
    struct stat st {};
    if (::fstatat(FHeld->Fd.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      found.Regular = S_ISREG(st.st_mode);
      found.Size = st.st_size;
      found.Modified = {st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
    } else if (errno == ENOENT) {
      continue;  // gone meanwhile
    }
    // A name whose fstatat failed for another reason than ENOENT is still listed, with Regular
    // false and Size 0.
    entries.push_back(std::move(found));
  }
  return FromErrno(errno);
}

Result OwnFolder::Remove(const std::string& name) const {
  // With flags 0 unlinkat does not remove folders.
  return FromErrno(::unlinkat(FHeld->Fd.Get(), name.c_str(), 0) == 0 ? 0 : Errno());
}

Result OwnFolder::Sync() const {
  // Some file systems cannot sync a folder (EINVAL): then the whole file system is synced.
  return FromErrno(SyncFolder(FHeld->Fd.Get(), true, FHeld->Fd.Get()));
}

}  // namespace velstora
