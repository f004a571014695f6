#include "platform/fileops.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string_view>

#include "platform/exceptions.h"

namespace velstora {
namespace {

constexpr const char* kCreateError = "ﾌｧｲﾙ %s を作成できません";
constexpr const char* kWriteError = "ｽﾄﾘｰﾑへの書き込みｴﾗｰ";
constexpr std::string_view kTempTag = ".velstora-";

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { Close(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd& operator=(Fd&& other) noexcept {
    Close();
    fd_ = other.fd_;
    other.fd_ = -1;
    return *this;
  }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  // The result of close counts: some file systems report a failed write only here.
  bool Close() {
    if (fd_ < 0) return true;
    const int rc = ::close(fd_);
    fd_ = -1;
    return rc == 0;
  }

 private:
  int fd_;
};

bool WriteAll(int fd, const void* data, std::size_t size) {
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, std::min<std::size_t>(size, std::size_t{1} << 30));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;  // a short write is followed by the error; 0 would loop forever
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Without this the rename itself may not survive a power cut. A file system that cannot sync
// folders says EINVAL; that is no failure of ours.
void SyncFolder(const std::string& folder) {
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir && ::fsync(dir.get()) != 0 && errno != EINVAL) throw EWriteError(kWriteError);
}

bool HasWriteBit(mode_t mode) {
  return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file that name finally stands for: symbolic links are followed one by one (a relative
// target is relative to its link's folder), so that the file, not the link, is replaced and the
// link stays a link. The last target need not exist. Empty on a loop or an unreadable link.
std::string RealTarget(std::string name) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return name;
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink(name.c_str(), buffer, sizeof buffer);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer) return {};
    std::string link(buffer, static_cast<std::size_t>(n));
    if (link.front() != '/') link.insert(0, FolderOf(name).append("/"));
    name = std::move(link);
  }
  return {};
}

std::string TempPrefix(const std::string& base) {
  return "." + base + std::string(kTempTag);
}

// A save killed between naming its temporary file and the rename leaves that file behind; the
// next save beside it takes it away. Only files of a process that is gone are touched.
void RemoveStaleTemps(const std::string& folder, const std::string& base) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  const std::string prefix = TempPrefix(base);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view entry_name = entry->d_name;
    if (!entry_name.starts_with(prefix)) continue;
    const std::string rest(entry_name.substr(prefix.size()));
    char* end = nullptr;
    const long pid = std::strtol(rest.c_str(), &end, 10);
    if (pid <= 0 || end == rest.c_str() || *end != '-') continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}

std::string TempName(const std::string& folder, const std::string& base) {
  static std::atomic<unsigned> counter{0};
  const auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
  std::string name = folder;
  name.append("/").append(TempPrefix(base)).append(std::to_string(::getpid())).append("-");
  name.append(std::to_string(counter++)).append("-").append(std::to_string(tick & 0xffffff));
  return name.append(".tmp");
}

std::string CreateErrorText(const std::string& name) {
  return SubstituteArg(kCreateError, name);
}

}  // namespace

bool CopyFile(const std::string& source, const std::string& target) {
  Fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  struct stat src {};
  if (!in || ::fstat(in.get(), &src) != 0 || !S_ISREG(src.st_mode)) return false;

  struct stat dst {};
  const bool existed = ::stat(target.c_str(), &dst) == 0;
  if (existed) {
    // Same file under another name (a link, a hard link, "./x"): copying would empty it.
    if (dst.st_dev == src.st_dev && dst.st_ino == src.st_ino) return false;
    // A file without any write bit is read-only even for root.
    if (!S_ISREG(dst.st_mode) || !HasWriteBit(dst.st_mode)) return false;
  }
  Fd out(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY,
                src.st_mode & 0777));
  if (!out) return false;

  bool ok = true;
  char buffer[1 << 16];
  while (ok) {
    const ssize_t n = ::read(in.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    ok = WriteAll(out.get(), buffer, static_cast<std::size_t>(n));
  }
  ok = ok && ::fsync(out.get()) == 0;
  ok = out.Close() && ok;
  if (!ok && !existed) ::unlink(target.c_str());
  return ok;
}

bool DeleteFile(const std::string& name) {
  return ::unlink(name.c_str()) == 0;
}

void AtomicReplaceFile(const std::string& name, const void* data, std::size_t size) {
  const auto cannot_create = [&name] { return EFCreateError(CreateErrorText(name)); };
  if (name.empty()) throw cannot_create();

  const std::string target = RealTarget(name);
  if (target.empty()) throw cannot_create();
  const std::string folder = FolderOf(target);
  const std::string base = BaseOf(target);
  if (base.empty() || base == "." || base == "..") throw cannot_create();

  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists) {
    // Renaming over a folder, a device or a FIFO would replace the node itself.
    if (!S_ISREG(st.st_mode)) throw cannot_create();
    // Mode bits as well as access(): root passes access() on a file that has no write bit.
    if (!HasWriteBit(st.st_mode) || ::access(target.c_str(), W_OK) != 0) throw cannot_create();
  } else if (errno != ENOENT) {
    throw cannot_create();
  }

  // The new content goes to a fresh inode that replaces the old name in one rename. Other hard
  // links to the old file keep the old content: our policy, as a save must never leave a half
  // written file behind, and writing in place would.
  const auto fill = [&](int fd) -> bool {
    if (exists) {
      // Keep the owner where we may (root saving someone's file), and always the mode bits.
      [[maybe_unused]] const int owned = ::fchown(fd, st.st_uid, st.st_gid);
      if (::fchmod(fd, st.st_mode & 07777) != 0) throw cannot_create();
    }
    return WriteAll(fd, data, size) && ::fsync(fd) == 0;
  };
  RemoveStaleTemps(folder, base);

  // First choice: an unnamed file, which a process killed while writing cannot leave behind.
  // It gets a name only once complete, and keeps it only for the moment until the rename.
  if (Fd unnamed(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666)); unnamed) {
    if (!fill(unnamed.get())) throw EWriteError(kWriteError);
    const std::string temp = TempName(folder, base);
    const std::string proc = "/proc/self/fd/" + std::to_string(unnamed.get());
    if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      const bool closed = unnamed.Close();
      if (!closed || ::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        if (!closed) throw EWriteError(kWriteError);
        throw cannot_create();
      }
      SyncFolder(folder);
      return;
    }
    // No /proc to name it through: write it again under a name.
  }

  std::string temp;
  Fd file;
  for (int attempt = 0; attempt < 100 && !file; ++attempt) {
    temp = TempName(folder, base);
    file = Fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
    if (!file && errno != EEXIST) break;
  }
  if (!file) throw cannot_create();
  try {
    if (!fill(file.get()) || !file.Close()) throw EWriteError(kWriteError);
    if (::rename(temp.c_str(), target.c_str()) != 0) throw cannot_create();
  } catch (const Exception&) {
    file.Close();
    ::unlink(temp.c_str());
    throw;
  }
  SyncFolder(folder);
}

}  // namespace velstora
