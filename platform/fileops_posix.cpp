#include "platform/fileops.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/exceptions.h"
#include "platform/fd.h"
#include "platform/filetexts.h"

namespace velstora {
namespace {

constexpr std::string_view TempTag = ".velstora-";
constexpr std::size_t Chunk = std::size_t{1} << 20;

std::atomic<bool> g_named_only{false};
std::atomic<bool> g_read_back{true};

// The result of close counts: some file systems report a failed write only here. The descriptor
// is gone either way, EINTR included.
bool Close(UniqueFd& fd) {
  if (!fd.Valid()) return true;
  return ::close(fd.Release()) == 0 || errno == EINTR;
}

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

// Up to size bytes from offset on; fewer only at the end of the file. -1 on an error.
ssize_t ReadAt(int fd, char* buffer, std::size_t size, off_t offset) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd, buffer + done, size - done, offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

// An interrupted sync has not failed: it is asked again, as an interrupted write is.
bool Sync(int fd) {
  int rc;
  do rc = ::fsync(fd);
  while (rc != 0 && errno == EINTR);
  return rc == 0;
}

bool SyncFileSystem(int fd) {
  int rc;
  do rc = ::syncfs(fd);
  while (rc != 0 && errno == EINTR);
  return rc == 0;
}

// Makes a name created or replaced in folder durable. A folder we may write but not read (mode
// 0300) cannot be opened to be synced, and some file systems cannot sync folders (EINVAL): then
// the whole file system that holds on_same_fs is synced. True only when one of them succeeded.
bool SyncFolder(const std::string& folder, int on_same_fs) {
  const UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.Valid()) {
    if (Sync(dir.Get())) return true;
    if (errno != EINVAL) return false;
  }
  return SyncFileSystem(on_same_fs);
}

bool HasWriteBit(mode_t mode) {
  return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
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

bool UsableBase(const std::string& base) {
  return !base.empty() && base != "." && base != "..";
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
  return "." + base + std::string(TempTag);
}

// A write killed between naming its temporary file and the rename leaves that file behind; the
// next write beside it takes it away. Only files of a process that is gone are touched.
void RemoveStaleTemps(const std::string& folder, const std::string& base) {
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  if (!dir) return;
  const std::string prefix = TempPrefix(base);
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view entry_name = entry->d_name;
    if (!entry_name.starts_with(prefix)) continue;
    const std::string rest(entry_name.substr(prefix.size()));
    char* end = nullptr;
    const long pid = std::strtol(rest.c_str(), &end, 10);
    if (pid <= 0 || end == rest.c_str() || *end != '-') continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    ::unlinkat(::dirfd(dir.get()), entry->d_name, 0);
  }
}

std::string TempName(const std::string& folder, const std::string& base) {
  static std::atomic<unsigned> counter{0};
  const auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
  std::string name = folder;
  name.append("/").append(TempPrefix(base)).append(std::to_string(::getpid())).append("-");
  name.append(std::to_string(counter++)).append("-").append(std::to_string(tick & 0xffffff));
  return name.append(".tmp");
}

// The file that will take a target's place, in the target's folder. Unnamed (O_TMPFILE) where the
// file system has one, so that a process killed while writing cannot leave it behind; it gets a
// name only when complete, for the moment until the rename. Else named from the start. A named
// file that did not take the target's place goes when this does.
struct Temp {
  UniqueFd Fd;
  std::string Path;  // empty while unnamed, and once it is the target

  Temp() = default;
  Temp(const Temp&) = delete;
  Temp& operator=(const Temp&) = delete;
  ~Temp() {
    Fd.Reset();
    if (!Path.empty()) ::unlink(Path.c_str());
  }
};

// Which kinds to try, in order: the unnamed file first, unless tests force the fallback.
std::vector<bool> TempKinds() {
  if (g_named_only) return {false};
  return {true, false};
}

bool OpenTemp(Temp& temp, const std::string& folder, const std::string& base, bool unnamed) {
  if (unnamed) {
    temp.Fd.Reset(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    return temp.Fd.Valid();
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = TempName(folder, base);
    temp.Fd.Reset(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
    if (temp.Fd.Valid()) {
      temp.Path = std::move(name);
      return true;
    }
    if (errno != EEXIST) break;
  }
  return false;
}

enum class Published {
  Done,         // in place and durable
  NoName,       // an unnamed file that could not be named (no /proc): nothing changed
  Failed,       // the rename failed: nothing changed
  Unconfirmed,  // in place, but the folder's sync (or the close) failed
};

// Puts the complete, synced temporary file in target's place and makes the new name durable.
Published Publish(Temp& temp, const std::string& folder, const std::string& base,
                  const std::string& target) {
  if (temp.Path.empty()) {
    const std::string proc = "/proc/self/fd/" + std::to_string(temp.Fd.Get());
    for (int attempt = 0; attempt < 100 && temp.Path.empty(); ++attempt) {
      std::string name = TempName(folder, base);
      if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        temp.Path = std::move(name);
      else if (errno != EEXIST)
        return Published::NoName;
    }
    if (temp.Path.empty()) return Published::NoName;
  }
  if (::rename(temp.Path.c_str(), target.c_str()) != 0) return Published::Failed;
  temp.Path.clear();  // it is the target now
  // The descriptor stays open until here: a write-only folder is synced through it.
  const bool synced = SyncFolder(folder, temp.Fd.Get());
  const bool closed = Close(temp.Fd);
  return synced && closed ? Published::Done : Published::Unconfirmed;
}

// The names of fd's extended attributes; false when they cannot be listed. A file system without
// extended attributes has none.
bool ListAttributes(int fd, std::vector<std::string>& names) {
  names.clear();
  std::vector<char> buffer;
  for (;;) {
    ssize_t n = ::flistxattr(fd, nullptr, 0);
    if (n < 0) return errno == ENOTSUP;
    buffer.resize(static_cast<std::size_t>(n));
    n = ::flistxattr(fd, buffer.data(), buffer.size());
    if (n >= 0) {
      buffer.resize(static_cast<std::size_t>(n));
      break;
    }
    if (errno != ERANGE) return false;  // ERANGE: it grew meanwhile
  }
  for (std::size_t at = 0; at < buffer.size();) {
    const std::string name(buffer.data() + at);
    at += name.size() + 1;
    if (!name.empty()) names.push_back(name);
  }
  return true;
}

bool GetAttribute(int fd, const std::string& name, std::vector<char>& value) {
  for (;;) {
    ssize_t n = ::fgetxattr(fd, name.c_str(), nullptr, 0);
    if (n < 0) return false;
    value.resize(static_cast<std::size_t>(n));
    n = ::fgetxattr(fd, name.c_str(), value.data(), value.size());
    if (n >= 0) {
      value.resize(static_cast<std::size_t>(n));
      return true;
    }
    if (errno != ERANGE) return false;
  }
}

// Gives the fresh file `to` what the old file `from` has besides its bytes: owner and group,
// the mode bits of mode, and exactly its extended attributes (POSIX ACLs are among them; one that
// the folder's default ACL put on the fresh file goes). True only when all of it arrived.
bool CarryOver(int from, const struct stat& old, mode_t mode, int to) {
  bool all = true;
  // Only root may give a file away; a plain user may still set a group he is in.
  struct stat fresh {};
  if (::fstat(to, &fresh) != 0) return false;
  if ((fresh.st_uid != old.st_uid || fresh.st_gid != old.st_gid) &&
      ::fchown(to, old.st_uid, old.st_gid) != 0 &&
      ::fchown(to, static_cast<uid_t>(-1), old.st_gid) != 0)
    all = false;

  std::vector<std::string> wanted, present;
  if (!ListAttributes(from, wanted) || !ListAttributes(to, present)) return false;
  for (const auto& name : present)
    if (std::find(wanted.begin(), wanted.end(), name) == wanted.end() &&
        ::fremovexattr(to, name.c_str()) != 0)
      all = false;
  std::vector<char> value;
  for (const auto& name : wanted) {
    if (!GetAttribute(from, name, value)) {
      if (errno != ENODATA) all = false;  // ENODATA: removed meanwhile
      continue;
    }
    if (::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0) all = false;
  }
  // Last: a change of owner clears the set-id bits, and an ACL rewrites the group bits.
  if (::fchmod(to, mode) != 0) all = false;

  struct stat now {};
  return all && ::fstat(to, &now) == 0 && now.st_uid == old.st_uid && now.st_gid == old.st_gid &&
         (now.st_mode & 07777) == mode;
}

// True when the two descriptors hold the same bytes.
bool SameContent(int a, int b) {
  struct stat sa {
  }, sb{};
  if (::fstat(a, &sa) != 0 || ::fstat(b, &sb) != 0 || sa.st_size != sb.st_size) return false;
  std::vector<char> left(Chunk), right(Chunk);
  for (off_t at = 0;; at += static_cast<off_t>(Chunk)) {
    const ssize_t n = ReadAt(a, left.data(), Chunk, at);
    const ssize_t m = ReadAt(b, right.data(), Chunk, at);
    if (n < 0 || n != m || std::memcmp(left.data(), right.data(), static_cast<std::size_t>(n)) != 0)
      return false;
    if (n == 0) return true;
  }
}

// True when fd holds exactly size bytes of data.
bool Holds(int fd, const void* data, std::size_t size) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || static_cast<std::size_t>(st.st_size) != size) return false;
  const auto* expected = static_cast<const char*>(data);
  std::vector<char> buffer(std::min(Chunk, size + 1));
  for (std::size_t at = 0;;) {
    const ssize_t n = ReadAt(fd, buffer.data(), buffer.size(), static_cast<off_t>(at));
    if (n < 0 || static_cast<std::size_t>(n) > size - at) return false;
    if (n == 0) return at == size;
    if (std::memcmp(buffer.data(), expected + at, static_cast<std::size_t>(n)) != 0) return false;
    at += static_cast<std::size_t>(n);
  }
}

// True when backup names a whole copy of what file holds now, and that copy is on disk.
bool BackUpHolds(const std::string& backup, int file) {
  if (backup.empty()) return false;
  const UniqueFd copy(
      ::open(backup.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat of_copy {
  }, of_file{};
  if (!copy.Valid() || ::fstat(copy.Get(), &of_copy) != 0 || !S_ISREG(of_copy.st_mode) ||
      ::fstat(file, &of_file) != 0 || SameFile(of_copy, of_file))
    return false;
  return SameContent(copy.Get(), file) && Sync(copy.Get()) &&
         SyncFolder(FolderOf(backup), copy.Get());
}

std::string CreateErrorText(const std::string& name) {
  return SubstituteArg(CreateError, name);
}

// The file on disk may not hold what was written: say so, and where the old content is.
std::string NotWrittenText(const std::string& name, const std::string& backup) {
  std::string text = SubstituteArg(NotWritten, name);
  struct stat st {};
  if (!backup.empty() && ::lstat(backup.c_str(), &st) == 0 && S_ISREG(st.st_mode))
    text += SubstituteArg(OldInBackUp, backup);
  return text;
}

// What was written is read back through a descriptor of its own before success is reported.
void CheckWritten(const std::string& name, const std::string& target, const void* data,
                  std::size_t size, const std::string& backup) {
  if (!g_read_back) return;
  const UniqueFd fresh(
      ::open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fresh.Valid() || !Holds(fresh.Get(), data, size))
    throw EWriteError(NotWrittenText(name, backup));
}

// The fresh inode cannot stand for the old file (another user's file, written through its group
// or an ACL: we may not give a file to him), so the bytes go into the file itself. That is not
// atomic: it is done only once a whole copy of the current content is on disk as the backup.
void WriteInPlace(const std::string& name, const std::string& target, const struct stat& old,
                  const void* data, std::size_t size, const std::string& backup) {
  const UniqueFd file(
      ::open(target.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat st {};
  if (!file.Valid() || ::fstat(file.Get(), &st) != 0 || !SameFile(st, old) ||
      !BackUpHolds(backup, file.Get()))
    throw EFCreateError(CreateErrorText(name));
  bool written = ::lseek(file.Get(), 0, SEEK_SET) == 0 && WriteAll(file.Get(), data, size);
  while (written && ::ftruncate(file.Get(), static_cast<off_t>(size)) != 0)
    written = errno == EINTR;
  if (!written || !Sync(file.Get())) throw EWriteError(NotWrittenText(name, backup));
  CheckWritten(name, target, data, size, backup);
}

// Opens the file about to be replaced, for what it carries besides its bytes; a file we may
// write but not read still has its attributes read through a write-only descriptor.
UniqueFd OpenForAttributes(const std::string& target) {
  constexpr int Flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  UniqueFd fd(::open(target.c_str(), O_RDONLY | Flags));
  if (!fd.Valid() && errno == EACCES) fd.Reset(::open(target.c_str(), O_WRONLY | Flags));
  return fd;
}

// Copies all of in, from its start, to out.
bool CopyContent(int in, int out) {
  std::vector<char> buffer(Chunk);
  for (off_t at = 0;;) {
    const ssize_t n = ReadAt(in, buffer.data(), buffer.size(), at);
    if (n < 0) return false;
    if (n == 0) return true;
    if (!WriteAll(out, buffer.data(), static_cast<std::size_t>(n))) return false;
    at += n;
  }
}

}  // namespace

void ForceNamedTemporaryFiles(bool on) {
  g_named_only = on;
}

void SkipReadBack(bool on) {
  g_read_back = !on;
}

bool CopyFile(const std::string& source, const std::string& target) {
  const UniqueFd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  struct stat src {};
  if (!in.Valid() || ::fstat(in.Get(), &src) != 0 || !S_ISREG(src.st_mode)) return false;

  const std::string folder = FolderOf(target), base = BaseOf(target);
  if (target.empty() || !UsableBase(base)) return false;
  struct stat dst {};
  if (::lstat(target.c_str(), &dst) == 0) {
    if (S_ISLNK(dst.st_mode)) {
      // The link is replaced, never followed; but one that leads to the source is that file.
      struct stat through {};
      if (::stat(target.c_str(), &through) == 0 && SameFile(through, src)) return false;
    } else {
      // Same file under another name (a hard link, "./x"): the copy would be no backup.
      if (SameFile(dst, src)) return false;
      // A file without any write bit is read-only even for root.
      if (!S_ISREG(dst.st_mode) || !HasWriteBit(dst.st_mode) || ::access(target.c_str(), W_OK) != 0)
        return false;
    }
  } else if (errno != ENOENT) {
    return false;
  }

  RemoveStaleTemps(folder, base);
  for (const bool unnamed : TempKinds()) {
    Temp temp;
    if (!OpenTemp(temp, folder, base, unnamed)) continue;
    // As far as we may: a copy of another user's file may well be ours.
    CarryOver(in.Get(), src, src.st_mode & 0777, temp.Fd.Get());
    if (!CopyContent(in.Get(), temp.Fd.Get()) || !Sync(temp.Fd.Get())) return false;
    const Published published = Publish(temp, folder, base, target);
    if (published != Published::NoName) return published == Published::Done;
  }
  return false;
}

bool DeleteFile(const std::string& name) {
  return ::unlink(name.c_str()) == 0;
}

void AtomicReplaceFile(const std::string& name, const void* data, std::size_t size,
                       const std::string& backup) {
  const auto cannot_create = [&name] { return EFCreateError(CreateErrorText(name)); };
  if (name.empty()) throw cannot_create();

  const std::string target = RealTarget(name);
  if (target.empty()) throw cannot_create();
  const std::string folder = FolderOf(target);
  const std::string base = BaseOf(target);
  if (!UsableBase(base)) throw cannot_create();

  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  UniqueFd old;
  if (exists) {
    // Renaming over a folder, a device or a FIFO would replace the node itself.
    if (!S_ISREG(st.st_mode)) throw cannot_create();
    // Mode bits as well as access(): root passes access() on a file that has no write bit.
    if (!HasWriteBit(st.st_mode) || ::access(target.c_str(), W_OK) != 0) throw cannot_create();
    old = OpenForAttributes(target);
    struct stat now {};
    if (!old.Valid() || ::fstat(old.Get(), &now) != 0 || !SameFile(now, st)) throw cannot_create();
  } else if (errno != ENOENT) {
    throw cannot_create();
  }

  RemoveStaleTemps(folder, base);
  bool in_place = false;
  for (const bool unnamed : TempKinds()) {
    Temp temp;
    if (!OpenTemp(temp, folder, base, unnamed)) continue;
    if (exists && !CarryOver(old.Get(), st, st.st_mode & 07777, temp.Fd.Get())) {
      in_place = true;
      break;
    }
    if (!WriteAll(temp.Fd.Get(), data, size) || !Sync(temp.Fd.Get())) throw EWriteError(WriteError);
    switch (Publish(temp, folder, base, target)) {
      case Published::NoName:
        continue;  // written once more, under a name
      case Published::Failed:
        throw cannot_create();
      case Published::Unconfirmed:
        throw EWriteError(SubstituteArg(UnconfirmedText, name));
      case Published::Done:
        CheckWritten(name, target, data, size, backup);
        return;
    }
  }
  if (!in_place) throw cannot_create();
  WriteInPlace(name, target, st, data, size, backup);
}

}  // namespace velstora
