#include "platform/durablefile_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/fs.h>
#include <signal.h>
#include <stdio.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "base/exceptions.h"
#include "base/hashbytes.h"
#include "platform/durablefile.h"
#include "platform/durablereplace_posix.h"
#include "platform/fd.h"
#include "platform/fileidentity.h"
#include "platform/fileops.h"
#include "platform/fileops_testhelper.h"
#include "platform/filetexts.h"
#include "platform/heldfile_posix.h"
#include "platform/savelockcover.h"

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

bool UsableBase(const std::string& base) {
  return !base.empty() && base != "." && base != "..";
}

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

namespace {

// The file is given its mode, its bytes, its time and is synced: then only its name is missing.
int Fill(int fd, const void* data, std::size_t size, std::int64_t seconds,
         std::int64_t nanoseconds) {
  if (::fchmod(fd, 0600) != 0) return Errno();
  if (const int rc = WriteAll(fd, data, size)) return rc;
  const struct timespec times[2] = {{0, UTIME_NOW},
                                    {static_cast<time_t>(seconds), static_cast<long>(nanoseconds)}};
  if (::futimens(fd, times) != 0) return Errno();
  return SyncFile(fd);
}

bool NoUnnamedFiles(int error) {
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

}  // namespace

int CreateNewAt(int folder, const std::string& name, const void* data, std::size_t size,
                std::int64_t seconds, std::int64_t nanoseconds) {
  // Unnamed until it is whole, where the file system has such files: a kill leaves nothing.
  if (!NamedTemporaryFilesForced()) {
    UniqueFd fd(::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (fd.Valid()) {
      if (const int rc = Fill(fd.Get(), data, size, seconds, nanoseconds)) return rc;
      const std::string proc = "/proc/self/fd/" + std::to_string(fd.Get());
      if (::linkat(AT_FDCWD, proc.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        if (const int rc = SyncFolder(folder, true, folder)) return rc;
        return CloseChecked(fd.Release());
      }
      if (errno != ENOENT) return Errno();  // ENOENT: no /proc; a named file will do
    } else if (!NoUnnamedFiles(errno)) {
      return Errno();
    }
  }

  // Else under a temporary name, given the final name by a link that never replaces one. Only
  // such files leave temporary names, so only they look for the names of the dead.
  ClearLeftovers(folder, {});
  std::string temp;
  int fd = -1;
  if (const int rc = OpenTemporary(folder, name, fd, temp)) return rc;
  int rc = Fill(fd, data, size, seconds, nanoseconds);
  const int closed = CloseChecked(fd);
  if (rc == 0) rc = closed;
  if (rc != 0) {
    ::unlinkat(folder, temp.c_str(), 0);
    return rc;
  }
  return LinkNew(folder, temp, name);
}

// The replace, copy, exchange and creation of whole files, on the steps above.

namespace {

constexpr std::size_t Chunk = std::size_t{1} << 20;

std::atomic<bool> g_named_only{false};
std::atomic<bool> g_read_back{true};
std::atomic<bool> g_no_exchange{false};

bool Close(UniqueFd& fd) {
  return CloseChecked(fd.Release()) == 0;
}

bool WriteAllOf(int fd, const void* data, std::size_t size) {
  return WriteAll(fd, data, size) == 0;
}

bool Sync(int fd) {
  return SyncFile(fd) == 0;
}

std::string TempName(const std::string& base) {
  return TemporaryName(base, NAME_MAX);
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

// The folder a name lies in, opened once, and the name's last component: every step on the
// name and its temporary file goes through the folder's descriptor, so that a path as long as the
// system takes still leaves room for the temporary name beside it. A folder we may write but not
// read (mode 0300) is opened as a path alone: it cannot be listed, synced or asked for its flags.
struct Place {
  UniqueFd Dir;
  bool Readable = false;
  std::string Folder;
  std::string Base;
};

bool OpenPlace(Place& place, const std::string& folder, const std::string& base) {
  place.Folder = folder;
  place.Base = base;
  place.Dir.Reset(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  place.Readable = place.Dir.Valid();
  if (!place.Readable) place.Dir.Reset(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  return place.Dir.Valid();
}

// Makes a name created or replaced in the place's folder durable. Some file systems cannot sync
// folders (EINVAL), and a folder opened as a path alone cannot be synced: then the whole file
// system that holds on_same_fs is synced. True only when one of them succeeded.
// A write killed between naming its temporary file and the rename leaves that file behind; the
// next write beside it takes it away. Only files of a process that is gone are touched.
void RemoveStaleTemps(const Place& place) {
  if (place.Readable) ClearLeftovers(place.Dir.Get(), place.Base);
}

bool SyncFolder(const Place& place, int on_same_fs) {
  return velstora::SyncFolder(place.Dir.Get(), place.Readable, on_same_fs) == 0;
}

bool SyncFolder(const std::string& folder, int on_same_fs) {
  Place place;
  OpenPlace(place, folder, {});
  return SyncFolder(place, on_same_fs);
}

// A folder whose names can be added but never taken away again (append-only or immutable): a
// temporary name given there could never be removed, so nothing is named there at all.
bool KeepsEveryName(const Place& place) {
  if (!place.Readable) return false;
  int flags = 0;
  if (::ioctl(place.Dir.Get(), FS_IOC_GETFLAGS, &flags) != 0) return false;
  return (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL)) != 0;
}

bool HasWriteBit(mode_t mode) {
  return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The file that will take a target's place, in the target's folder. Unnamed (O_TMPFILE) where the
// file system has one, so that a process killed while writing cannot leave it behind; it gets a
// name only when complete, for the moment until the rename. Else named from the start. A named
// file that did not take the target's place goes when this does.
struct Temp {
  UniqueFd Fd;
  int Dir = -1;
  std::string Name;  // in Dir; empty while unnamed, and once it is the target

  Temp() = default;
  Temp(const Temp&) = delete;
  Temp& operator=(const Temp&) = delete;
  ~Temp() {
    Fd.Reset();
    if (!Name.empty()) ::unlinkat(Dir, Name.c_str(), 0);
  }
};

// Which kinds to try, in order: the unnamed file first, unless tests force the fallback.
std::vector<bool> TempKinds() {
  if (g_named_only) return {false};
  return {true, false};
}

bool OpenTemp(Temp& temp, const Place& place, bool unnamed) {
  temp.Dir = place.Dir.Get();
  if (unnamed) {
    temp.Fd.Reset(::openat(place.Dir.Get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    return temp.Fd.Valid();
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = TempName(place.Base);
    temp.Fd.Reset(::openat(place.Dir.Get(), name.c_str(),
                           O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
    if (temp.Fd.Valid()) {
      temp.Name = std::move(name);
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

// Puts the complete, synced temporary file in the place of its name and makes that durable.
Published Publish(Temp& temp, const Place& place, bool syncFolder = true) {
  if (temp.Name.empty()) {
    const std::string proc = "/proc/self/fd/" + std::to_string(temp.Fd.Get());
    for (int attempt = 0; attempt < 100 && temp.Name.empty(); ++attempt) {
      std::string name = TempName(place.Base);
      if (::linkat(AT_FDCWD, proc.c_str(), place.Dir.Get(), name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        temp.Name = std::move(name);
      else if (errno != EEXIST)
        return Published::NoName;
    }
    if (temp.Name.empty()) return Published::NoName;
  }
  if (::renameat(place.Dir.Get(), temp.Name.c_str(), place.Dir.Get(), place.Base.c_str()) != 0)
    return Published::Failed;
  temp.Name.clear();  // it is the target now
  // The descriptor stays open until here: a write-only folder is synced through it.
  const bool synced = !syncFolder || SyncFolder(place, temp.Fd.Get());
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
    if (n == 0) return true;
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

// Sets exactly mode on fd. A file system that keeps no modes of its own (FAT through FUSE
// answers ENOSYS, EPERM or nothing at all) is no failure when the fresh file has the mode already,
// or a stricter one: then ModeLost says so. Only a looser mode than asked fails.
enum class Carried { All, ModeLost, Not };

Carried SetMode(int fd, mode_t mode) {
  const bool set = ::fchmod(fd, mode) == 0;
  const int error = errno;
  struct stat now {};
  if (::fstat(fd, &now) != 0) return Carried::Not;
  const mode_t has = now.st_mode & 07777;
  if (has == mode) return Carried::All;
  if (!set && error != ENOSYS && error != ENOTSUP && error != EPERM) return Carried::Not;
  return (has & ~mode) == 0 ? Carried::ModeLost : Carried::Not;
}

// Gives the fresh file `to` what the old file `from` has besides its bytes: owner and group,
// the mode bits of mode, and exactly its extended attributes (POSIX ACLs are among them; one that
// the folder's default ACL put on the fresh file goes). All only when all of it arrived;
// ModeLost when all but a mode the file system cannot keep did.
Carried CarryOver(int from, const struct stat& old, mode_t mode, int to) {
  bool all = true;
  // Only root may give a file away; a plain user may still set a group he is in.
  struct stat fresh {};
  if (::fstat(to, &fresh) != 0) return Carried::Not;
  if ((fresh.st_uid != old.st_uid || fresh.st_gid != old.st_gid) &&
      ::fchown(to, old.st_uid, old.st_gid) != 0 &&
      ::fchown(to, static_cast<uid_t>(-1), old.st_gid) != 0)
    all = false;

  std::vector<std::string> wanted, present;
  if (!ListAttributes(from, wanted) || !ListAttributes(to, present)) return Carried::Not;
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
  const Carried moded = SetMode(to, mode);

  struct stat now {};
  if (!all || moded == Carried::Not || ::fstat(to, &now) != 0 || now.st_uid != old.st_uid ||
      now.st_gid != old.st_gid)
    return Carried::Not;
  return moded;
}

// One block per thread for comparing and copying: a read back before every reported success
// should not allocate and fault in a fresh megabyte each time.
char* ScratchBlock() {
  thread_local const std::unique_ptr<char[]> block(new char[Chunk]);
  return block.get();
}

// True when the two descriptors hold the same bytes.
bool SameContent(int a, int b) {
  struct stat sa {
  }, sb{};
  if (::fstat(a, &sa) != 0 || ::fstat(b, &sb) != 0 || sa.st_size != sb.st_size) return false;
  constexpr std::size_t Half = Chunk / 2;
  char* left = ScratchBlock();
  char* right = left + Half;
  for (off_t at = 0;; at += static_cast<off_t>(Half)) {
    const ssize_t n = ReadAt(a, left, Half, at);
    const ssize_t m = ReadAt(b, right, Half, at);
    if (n < 0 || n != m || std::memcmp(left, right, static_cast<std::size_t>(n)) != 0) return false;
    if (n == 0) return true;
  }
}

// True when fd holds exactly size bytes of data.
bool Holds(int fd, const void* data, std::size_t size) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || static_cast<std::size_t>(st.st_size) != size) return false;
  const auto* expected = static_cast<const char*>(data);
  char* buffer = ScratchBlock();
  for (std::size_t at = 0;;) {
    // One byte more than is left: a file that grew meanwhile shows.
    const ssize_t n = ReadAt(fd, buffer, std::min(Chunk, size - at + 1), static_cast<off_t>(at));
    if (n < 0 || static_cast<std::size_t>(n) > size - at) return false;
    if (n == 0) return at == size;
    if (std::memcmp(buffer, expected + at, static_cast<std::size_t>(n)) != 0) return false;
    at += static_cast<std::size_t>(n);
  }
}

// True when backup names a whole copy of what file holds (or held, through a descriptor kept
// open on the old inode) and that copy is another file. With durable, it is on disk too.
bool BackUpHolds(const std::string& backup, int file, bool durable = true) {
  if (backup.empty() || file < 0) return false;
  const UniqueFd copy(
      ::open(backup.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat of_copy {
  }, of_file{};
  if (!copy.Valid() || ::fstat(copy.Get(), &of_copy) != 0 || !S_ISREG(of_copy.st_mode) ||
      ::fstat(file, &of_file) != 0 || SameFile(of_copy, of_file))
    return false;
  if (!SameContent(copy.Get(), file)) return false;
  return !durable || (Sync(copy.Get()) && SyncFolder(FolderOf(backup), copy.Get()));
}

std::string CreateErrorText(const std::string& name) {
  return SubstituteArg(CreateError, name);
}

// The file on disk may not hold what was written: say so, and where the old content is. Only a
// backup known to hold the file as it was just before this write is named.
std::string NotWrittenText(const std::string& name, const std::string& holding_backup) {
  std::string text = SubstituteArg(NotWritten, name);
  if (!holding_backup.empty()) text += "\n" + SubstituteArg(OldInBackUp, holding_backup);
  return text;
}

// The new content's modification time, read from the clock itself rather than from its tick,
// which is all the kernel stamps changes with: no later change of the content can then give the
// file this very time again, however soon it comes. nullopt when it could not be set.
std::optional<struct timespec> StampContent(int fd) {
  struct timespec times[2] = {{0, UTIME_OMIT}, {}};
  if (::clock_gettime(CLOCK_REALTIME, &times[1]) != 0) return std::nullopt;
  // Never whole seconds, which a file system that keeps no more would keep as well.
  if (times[1].tv_nsec == 0) times[1].tv_nsec = 1;
  if (::futimens(fd, times) != 0) return std::nullopt;
  return times[1];
}

// The status of what was written tells any later change of its content when the file kept the
// stamp to the nanosecond.
void MarkStamped(std::optional<FileIdentity>* written,
                 const std::optional<struct timespec>& stamp) {
  if (written == nullptr || !*written || !stamp) return;
  if ((*written)->ModifiedSeconds == stamp->tv_sec &&
      (*written)->ModifiedNanoseconds == stamp->tv_nsec)
    (*written)->Settled = true;
}

// A file's status tells a later change only once the clock has moved on from the file's change
// time. For a file large enough that reading it whole is slow, waiting for that tick (a few
// milliseconds) before it is read back costs less than the full read that a later check would
// need otherwise: a change before the read back shows in it, a change after in the status.
constexpr std::size_t SettleSize = std::size_t{4} << 20;

void SettleBeforeReadBack(std::optional<FileIdentity>* written, std::size_t size) {
  if (written == nullptr || !*written || (*written)->Settled || size < SettleSize || !g_read_back)
    return;
  const FileIdentity& id = **written;
  if (id.ChangedNanoseconds == 0) return;  // maybe whole seconds: too long to wait for
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
  while (std::chrono::steady_clock::now() < deadline) {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    if (id.ChangedSeconds < now.tv_sec ||
        (id.ChangedSeconds == now.tv_sec && id.ChangedNanoseconds < now.tv_nsec)) {
      (*written)->Settled = true;
      return;
    }
    const struct timespec pause = {0, 500000};
    ::nanosleep(&pause, nullptr);
  }
}

// What was written is read back through a descriptor of its own before success is reported;
// written, when asked for, is what the file is before it is read back. old: the file as it was
// (its old inode), to tell whether backup still holds it; -1 for none.
// keep, when given, receives the descriptor the file was read back through.
void CheckWritten(const std::string& name, const Place& place, const void* data, std::size_t size,
                  const std::string& backup, int old, std::optional<FileIdentity>* written,
                  const std::optional<struct timespec>& stamp, UniqueFd* keep = nullptr) {
  UniqueFd fresh(::openat(place.Dir.Get(), place.Base.c_str(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (written != nullptr && fresh.Valid()) *written = StatOpenFile(fresh.Get());
  MarkStamped(written, stamp);
  SettleBeforeReadBack(written, size);
  if (!g_read_back || (fresh.Valid() && Holds(fresh.Get(), data, size))) {
    if (keep != nullptr && fresh.Valid()) *keep = std::move(fresh);
    return;
  }
  if (written != nullptr) written->reset();
  throw standin::EWriteError(NotWrittenText(name, BackUpHolds(backup, old, false) ? backup : ""));
}

// The fresh inode cannot stand for the old file (another user's file, written through its group
// or an ACL: we may not give a file to him), or none can be made in its folder (one we may not
// write), so the bytes go into the file itself. That is not atomic: it is done only once a whole
// copy of the current content is on disk as the backup.
void WriteInPlace(const std::string& name, const Place& place, const struct stat& old,
                  const void* data, std::size_t size, const std::string& backup,
                  std::optional<FileIdentity>* written) {
  const UniqueFd file(::openat(place.Dir.Get(), place.Base.c_str(),
                               O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat st {};
  if (!file.Valid() || ::fstat(file.Get(), &st) != 0 || !SameFile(st, old) ||
      !BackUpHolds(backup, file.Get()))
    throw standin::EFCreateError(CreateErrorText(name));
  bool done = ::lseek(file.Get(), 0, SEEK_SET) == 0 && WriteAllOf(file.Get(), data, size);
  while (done && ::ftruncate(file.Get(), static_cast<off_t>(size)) != 0) done = errno == EINTR;
  const auto stamp = done ? StampContent(file.Get()) : std::nullopt;
  if (!done || !Sync(file.Get())) throw standin::EWriteError(NotWrittenText(name, backup));
  const UniqueFd fresh(::openat(place.Dir.Get(), place.Base.c_str(),
                                O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (written != nullptr && fresh.Valid()) *written = StatOpenFile(fresh.Get());
  MarkStamped(written, stamp);
  SettleBeforeReadBack(written, size);
  if (!g_read_back || (fresh.Valid() && Holds(fresh.Get(), data, size))) return;
  if (written != nullptr) written->reset();
  throw standin::EWriteError(NotWrittenText(name, backup));
}

// Opens the file about to be replaced, for what it carries besides its bytes; a file we may
// write but not read still has its attributes read through a write-only descriptor.
UniqueFd OpenForAttributes(const Place& place) {
  constexpr int Flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  UniqueFd fd(::openat(place.Dir.Get(), place.Base.c_str(), O_RDONLY | Flags));
  if (!fd.Valid() && errno == EACCES)
    fd.Reset(::openat(place.Dir.Get(), place.Base.c_str(), O_WRONLY | Flags));
  return fd;
}

// Copies all of in, from its start, to the fresh file out. Holes stay holes: only the data the
// file system reports is written, and the size is set at the end. A file system that cannot say
// where data lies has all of it taken as data.
bool CopyContent(int in, int out) {
  char* buffer = ScratchBlock();
  off_t at = 0;
  for (;;) {
    off_t data = ::lseek(in, at, SEEK_DATA);
    if (data < 0 && errno == ENXIO) break;  // nothing but a hole up to the end
    if (data < 0) data = at;
    off_t hole = ::lseek(in, data, SEEK_HOLE);
    if (hole < 0) hole = std::numeric_limits<off_t>::max();
    for (at = data; at < hole;) {
      const auto want = static_cast<std::size_t>(std::min<off_t>(hole - at, Chunk));
      const ssize_t n = ReadAt(in, buffer, want, at);
      if (n < 0) return false;
      if (n == 0) break;
      if (::lseek(out, at, SEEK_SET) != at || !WriteAllOf(out, buffer, static_cast<std::size_t>(n)))
        return false;
      at += n;
    }
    if (at < hole) break;  // the end came before the hole
  }
  // A file that ends in a hole gets its size; one that ends in data has it already.
  struct stat st {
  }, made{};
  if (::fstat(in, &st) != 0 || ::fstat(out, &made) != 0) return false;
  while (made.st_size < st.st_size && ::ftruncate(out, st.st_size) != 0)
    if (errno != EINTR) return false;
  return true;
}

}  // namespace

void ForceNamedTemporaryFiles(bool on) {
  g_named_only = on;
}

void SkipReadBack(bool on) {
  g_read_back = !on;
}

bool NamedTemporaryFilesForced() {
  return g_named_only;
}

void ForceNoExchange(bool on) {
  g_no_exchange = on;
}

namespace {

// CopyWholeFile from the open source in, whose status is src; content, when given, is what it
// holds now (written from memory instead of being read again).
bool CopyTo(int in, const struct stat& src, const std::string& target, bool syncFolder,
            const std::span<const std::uint8_t>* content) {
  if (!S_ISREG(src.st_mode)) return false;
  const std::string base = BaseOf(target);
  Place place;
  if (target.empty() || !UsableBase(base) || !OpenPlace(place, FolderOf(target), base))
    return false;
  const int dir = place.Dir.Get();
  struct stat dst {};
  if (::fstatat(dir, base.c_str(), &dst, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISLNK(dst.st_mode)) {
      // The link is replaced, never followed; but one that leads to the source is that file.
      struct stat through {};
      if (::fstatat(dir, base.c_str(), &through, 0) == 0 && SameFile(through, src)) return false;
    } else {
      // Same file under another name (a hard link, "./x"): the copy would be no backup.
      if (SameFile(dst, src)) return false;
      // A file without any write bit is read-only even for root.
      if (!S_ISREG(dst.st_mode) || !HasWriteBit(dst.st_mode) ||
          ::faccessat(dir, base.c_str(), W_OK, 0) != 0)
        return false;
    }
  } else if (errno != ENOENT) {
    return false;
  }
  if (KeepsEveryName(place)) return false;

  RemoveStaleTemps(place);
  for (const bool unnamed : TempKinds()) {
    Temp temp;
    if (!OpenTemp(temp, place, unnamed)) continue;
    // As far as we may: a copy of another user's file may well be ours.
    static_cast<void>(CarryOver(in, src, src.st_mode & 0777, temp.Fd.Get()));
    const bool copied = content != nullptr
                            ? WriteAllOf(temp.Fd.Get(), content->data(), content->size())
                            : CopyContent(in, temp.Fd.Get());
    if (!copied || !Sync(temp.Fd.Get())) return false;
    const Published published = Publish(temp, place, syncFolder);
    if (published != Published::NoName) return published == Published::Done;
  }
  return false;
}

}  // namespace

bool CopyWholeFile(const std::string& source, const std::string& target, bool syncFolder) {
  const UniqueFd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  struct stat src {};
  if (!in.Valid() || ::fstat(in.Get(), &src) != 0) return false;
  return CopyTo(in.Get(), src, target, syncFolder, nullptr);
}

bool CopyHeldFile(const HeldFile& source, std::span<const std::uint8_t> content,
                  const std::string& target, bool syncFolder) {
  const int in = source.System().File.Get();
  struct stat src {};
  if (in < 0 || ::fstat(in, &src) != 0) return false;
  // Bytes that are not the whole file now would make no backup of it.
  if (static_cast<std::size_t>(src.st_size) != content.size()) return false;
  return CopyTo(in, src, target, syncFolder, &content);
}

namespace {

std::function<void()> g_before_rename;

// Hashes all of fd from its start; nullopt when it cannot be read.
std::optional<std::uint64_t> HashOf(int fd) {
  ContentHasher hasher;
  char* buffer = ScratchBlock();
  for (off_t at = 0;;) {
    const ssize_t n = ReadAt(fd, buffer, Chunk, at);
    if (n < 0) return std::nullopt;
    if (n == 0) return hasher.Value();
    hasher.Add(buffer, static_cast<std::size_t>(n));
    at += n;
  }
}

std::optional<std::vector<std::uint8_t>> ReadWhole(int fd) {
  std::vector<std::uint8_t> bytes;
  for (off_t at = 0;;) {
    bytes.resize(static_cast<std::size_t>(at) + Chunk);
    const ssize_t n = ReadAt(fd, reinterpret_cast<char*>(bytes.data()) + at, Chunk, at);
    if (n < 0) return std::nullopt;
    at += n;
    if (n == 0) {
      bytes.resize(static_cast<std::size_t>(at));
      return bytes;
    }
  }
}

// The file the rename replaced, read through the descriptor held on it: another program that
// wrote it after our last look is caught here, so its content is not lost with the old name.
void CatchLastMomentChange(int old, const ReplacePolicy& policy, ReplaceResult& result) {
  if (old < 0 || !policy.ExpectedHash) return;
  const auto hash = HashOf(old);
  if (!hash || *hash == *policy.ExpectedHash) return;
  result.Overtaken = ReadWhole(old);
}

standin::EFCreateError CannotCreate(const std::string& name, SystemCause cause, int error = 0) {
  return standin::EFCreateError(CreateErrorText(name), cause, error);
}

SystemCause CauseOf(int error) {
  return CauseOfSystemError(error);
}

// The checks that come before a replace, shared by CanReplace and the replace itself. On
// success place is open and st is the file's status (exists tells whether there is one).
void CheckReplaceable(const std::string& name, Place& place, struct stat& st, bool& exists) {
  if (name.empty()) throw CannotCreate(name, SystemCause::NotFound);
  const std::string target = RealTarget(name);
  if (target.empty()) throw CannotCreate(name, SystemCause::Refused, ELOOP);
  const std::string base = BaseOf(target);
  if (!UsableBase(base)) throw CannotCreate(name, SystemCause::Refused);
  if (!OpenPlace(place, FolderOf(target), base)) throw CannotCreate(name, CauseOf(errno), errno);

  exists = ::fstatat(place.Dir.Get(), base.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  if (exists) {
    // Renaming over a folder, a device or a FIFO would replace the node itself; a link that
    // took the file's place since it was followed is not followed again.
    if (!S_ISREG(st.st_mode)) throw CannotCreate(name, SystemCause::Refused);
    // Mode bits as well as access(): root passes access() on a file that has no write bit.
    if (!HasWriteBit(st.st_mode)) throw CannotCreate(name, SystemCause::ReadOnlyFile);
    if (::faccessat(place.Dir.Get(), base.c_str(), W_OK, 0) != 0) {
      const int error = errno;
      throw CannotCreate(name, error == EACCES ? SystemCause::NoPermission : CauseOf(error), error);
    }
  } else if (errno != ENOENT) {
    const int error = errno;
    throw CannotCreate(name, CauseOf(error), error);
  }
  // Where a temporary name could never be taken away again, none is given.
  if (KeepsEveryName(place)) throw CannotCreate(name, SystemCause::NoPermission, EPERM);
  // A new file needs a folder that takes one; a file that exists may still be written in place.
  if (!exists && ::faccessat(place.Dir.Get(), ".", W_OK, 0) != 0) {
    const int error = errno;
    throw CannotCreate(name, CauseOf(error), error);
  }
}

}  // namespace

Result CanReplace(const std::string& name) {
  try {
    Place place;
    struct stat st {};
    bool exists = false;
    CheckReplaceable(name, place, st, exists);
    return {};
  } catch (const standin::EStreamError& e) {
    return Result::Failed(e.Cause(), e.SystemError(),
                          WithReason(e.Message(), e.Cause(), e.SystemError()));
  }
}

void BeforeRenameForTests(std::function<void()> hook) {
  g_before_rename = std::move(hook);
}

void AtomicReplaceFile(const std::string& name, const void* data, std::size_t size,
                       const std::string& backup, std::optional<FileIdentity>* written) {
  ReplacePolicy policy;
  policy.Backup = backup;
  ReplaceResult result;
  ReplaceFileOrThrow(name, data, size, policy, result);
  if (written != nullptr) *written = result.Written;
}

namespace {

// The replace itself, once its checks have passed: st is the file's status when exists, and old
// a descriptor of it. fresh, when given, receives the descriptor of the file read back.
void ReplaceAt(const std::string& name, const Place& place, const struct stat& st, bool exists,
               int old, const void* data, std::size_t size, const ReplacePolicy& policy,
               ReplaceResult& result, UniqueFd* fresh) {
  const std::string& backup = policy.Backup;
  std::optional<FileIdentity>* written = &result.Written;
  RemoveStaleTemps(place);
  bool in_place = false;
  // A folder that takes no new file from us (we may write the file but not the folder): no
  // temporary file can stand beside the file.
  bool folder_refuses = false;
  int refused_by = 0;
  for (const bool unnamed : TempKinds()) {
    Temp temp;
    if (!OpenTemp(temp, place, unnamed)) {
      refused_by = errno;
      folder_refuses = errno == EACCES;
      continue;
    }
    Carried carried = Carried::All;
    if (exists) {
      carried = CarryOver(old, st, st.st_mode & 07777, temp.Fd.Get());
      if (carried == Carried::Not) {
        in_place = true;
        break;
      }
    }
    if (const int rc = WriteAll(temp.Fd.Get(), data, size))
      throw standin::EWriteError(WriteError, CauseOf(rc), rc);
    const auto stamp = StampContent(temp.Fd.Get());
    if (const int rc = SyncFile(temp.Fd.Get()))
      throw standin::EWriteError(WriteError, CauseOf(rc), rc);
    // Locked before it has the name, so that a writer who opens the name after the rename
    // waits for this one's lock as for the file it replaced.
    CoverWithSaveLock(temp.Fd.Get());
    if (g_before_rename) g_before_rename();
    switch (Publish(temp, place)) {
      case Published::NoName:
        continue;  // written once more, under a name
      case Published::Failed: {
        const int error = errno;
        throw CannotCreate(name, CauseOf(error), error);
      }
      case Published::Unconfirmed: {
        const int error = errno;
        CatchLastMomentChange(old, policy, result);
        throw standin::EWriteError(SubstituteArg(UnconfirmedText, name), CauseOf(error), error);
      }
      case Published::Done:
        CatchLastMomentChange(old, policy, result);
        CheckWritten(name, place, data, size, backup, old, written, stamp, fresh);
        if (carried == Carried::ModeLost) result.Note = SubstituteArg(ModeNotKeptText, name);
        return;
    }
  }
  if (!in_place && !(exists && folder_refuses))
    throw CannotCreate(name, CauseOf(refused_by), refused_by);
  WriteInPlace(name, place, st, data, size, backup, written);
}

// CheckReplaceable of a held file: its status and its right to be written are asked of its
// descriptor, its folder's flags of the held folder; the name is not looked at.
void CheckHeldReplaceable(const HeldFile::THeld& held, Place& place, struct stat& st) {
  const std::string& name = held.Name;
  place.Dir.Reset(::fcntl(held.Folder.Get(), F_DUPFD_CLOEXEC, 0));
  if (!place.Dir.Valid()) throw CannotCreate(name, CauseOf(errno), errno);
  place.Readable = held.FolderReadable;
  place.Folder = held.FolderPath;
  place.Base = held.Base;
  if (::fstat(held.File.Get(), &st) != 0) throw CannotCreate(name, CauseOf(errno), errno);
  if (!S_ISREG(st.st_mode)) throw CannotCreate(name, SystemCause::Refused);
  // Mode bits as well as access(): root passes access() on a file that has no write bit.
  if (!HasWriteBit(st.st_mode)) throw CannotCreate(name, SystemCause::ReadOnlyFile);
  int denied = ::faccessat(held.File.Get(), "", W_OK, AT_EMPTY_PATH) == 0 ? 0 : errno;
  // A kernel that cannot ask a descriptor is asked of the name.
  if (denied == EINVAL || denied == ENOSYS)
    denied = ::faccessat(place.Dir.Get(), place.Base.c_str(), W_OK, 0) == 0 ? 0 : errno;
  if (denied != 0)
    throw CannotCreate(name, denied == EACCES ? SystemCause::NoPermission : CauseOf(denied),
                       denied);
  // Where a temporary name could never be taken away again, none is given.
  if (KeepsEveryName(place)) throw CannotCreate(name, SystemCause::NoPermission, EPERM);
}

}  // namespace

void ReplaceFileOrThrow(const std::string& name, const void* data, std::size_t size,
                        const ReplacePolicy& policy, ReplaceResult& result) {
  Place place;
  struct stat st {};
  bool exists = false;
  CheckReplaceable(name, place, st, exists);
  UniqueFd old;
  if (exists) {
    old = OpenForAttributes(place);
    struct stat now {};
    if (!old.Valid() || ::fstat(old.Get(), &now) != 0 || !SameFile(now, st))
      throw CannotCreate(name, SystemCause::Other);
  }
  ReplaceAt(name, place, st, exists, old.Get(), data, size, policy, result, nullptr);
}

Result CanReplace(const HeldFile& file) {
  if (!file.System().Placed()) return CanReplace(file.Name());
  try {
    Place place;
    struct stat st {};
    CheckHeldReplaceable(file.System(), place, st);
    return {};
  } catch (const standin::EStreamError& e) {
    return Result::Failed(e.Cause(), e.SystemError(),
                          WithReason(e.Message(), e.Cause(), e.SystemError()));
  }
}

void ReplaceHeldOrThrow(HeldFile& file, const void* data, std::size_t size,
                        const ReplacePolicy& policy, ReplaceResult& result) {
  HeldFile::THeld& held = file.System();
  if (!held.Placed()) return ReplaceFileOrThrow(held.Name, data, size, policy, result);
  Place place;
  struct stat st {};
  CheckHeldReplaceable(held, place, st);
  UniqueFd fresh;
  ReplaceAt(held.Name, place, st, true, held.File.Get(), data, size, policy, result, &fresh);
  // The file now at the name is the one the next write starts from.
  if (fresh.Valid()) held.File = std::move(fresh);
}

ExchangeResult ExchangeFiles(const std::string& first, const std::string& second) {
  if (g_no_exchange) return ExchangeResult::Unsupported;
  if (::renameat2(AT_FDCWD, first.c_str(), AT_FDCWD, second.c_str(), RENAME_EXCHANGE) != 0) {
    // The file system (or the kernel) has no exchange; EXDEV: not one file system.
    if (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP || errno == EXDEV)
      return ExchangeResult::Unsupported;
    return ExchangeResult::Failed;
  }
  const UniqueFd file(::open(first.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  const int on_same_fs = file.Valid() ? file.Get() : -1;
  const bool synced =
      SyncFolder(FolderOf(first), on_same_fs) &&
      (FolderOf(first) == FolderOf(second) || SyncFolder(FolderOf(second), on_same_fs));
  return synced ? ExchangeResult::Exchanged : ExchangeResult::Unconfirmed;
}

void CreateNewFile(const std::string& name, const void* data, std::size_t size,
                   unsigned permissions, const std::optional<FileOwner>& owner) {
  const mode_t mode = permissions & 0777;
  const std::string base = BaseOf(name);
  Place place;
  if (!UsableBase(base) || !OpenPlace(place, FolderOf(name), base))
    throw CannotCreate(name, CauseOf(errno), errno);
  struct stat st {};
  if (::fstatat(place.Dir.Get(), base.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
    throw CannotCreate(name, SystemCause::Exists, EEXIST);
  RemoveStaleTemps(place);
  Temp temp;
  if (!OpenTemp(temp, place, false)) throw CannotCreate(name, CauseOf(errno), errno);
  struct stat made {};
  if (owner && ::fstat(temp.Fd.Get(), &made) == 0 &&
      (made.st_uid != owner->User || made.st_gid != owner->Group) &&
      ::fchown(temp.Fd.Get(), owner->User, owner->Group) != 0 &&
      ::fchown(temp.Fd.Get(), static_cast<uid_t>(-1), owner->Group) != 0) {
    // Neither the owner nor the group could be given: the file stays ours, as any new one is.
  }
  // Exactly the mode asked for, whatever the umask took away (after the owner: a change of owner
  // clears set-id bits).
  if (SetMode(temp.Fd.Get(), mode) == Carried::Not)
    throw standin::EWriteError(WriteError, CauseOf(errno), errno);
  if (const int rc = WriteAll(temp.Fd.Get(), data, size))
    throw standin::EWriteError(WriteError, CauseOf(rc), rc);
  if (const int rc = SyncFile(temp.Fd.Get()))
    throw standin::EWriteError(WriteError, CauseOf(rc), rc);
  const std::string temporary = std::exchange(temp.Name, std::string());
  if (const int rc = LinkNew(place.Dir.Get(), temporary, base, place.Readable, temp.Fd.Get())) {
    if (rc == EEXIST) throw CannotCreate(name, SystemCause::Exists, rc);
    // The link may be there, its sync unconfirmed: the file is whole either way.
    struct stat there {};
    if (::fstatat(place.Dir.Get(), base.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0)
      throw standin::EWriteError(WriteError, CauseOf(rc), rc);
    throw standin::EWriteError(SubstituteArg(UnconfirmedText, name), CauseOf(rc), rc);
  }
  if (const int rc = CloseChecked(temp.Fd.Release()))
    throw standin::EWriteError(SubstituteArg(UnconfirmedText, name), CauseOf(rc), rc);
}

void ReplaceNameAt(int folder, const std::string& base, const std::string& shown, const void* data,
                   std::size_t size) {
  Place place;
  place.Base = base;
  place.Dir.Reset(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
  if (!place.Dir.Valid() || !UsableBase(base)) throw CannotCreate(shown, SystemCause::Other);
  place.Readable = (::fcntl(place.Dir.Get(), F_GETFL) & O_PATH) == 0;
  struct stat st {};
  const bool exists = ::fstatat(place.Dir.Get(), base.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  if (!exists && errno != ENOENT) throw CannotCreate(shown, CauseOf(errno), errno);
  // A link at the name is itself replaced: what it names is never opened for writing.
  const bool keep = exists && !S_ISLNK(st.st_mode);
  UniqueFd old;
  if (keep) {
    // Mode bits as well as access: root passes access on a file that has no write bit.
    if (!S_ISREG(st.st_mode)) throw CannotCreate(shown, SystemCause::Refused);
    if (!HasWriteBit(st.st_mode)) throw CannotCreate(shown, SystemCause::ReadOnlyFile);
    if (::faccessat(place.Dir.Get(), base.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0)
      throw CannotCreate(shown, CauseOf(errno), errno);
    old = OpenForAttributes(place);
    struct stat now {};
    if (!old.Valid() || ::fstat(old.Get(), &now) != 0 || !SameFile(now, st))
      throw CannotCreate(shown, SystemCause::Other);
  }
  RemoveStaleTemps(place);
  for (const bool unnamed : TempKinds()) {
    Temp temp;
    if (!OpenTemp(temp, place, unnamed)) continue;
    const Carried carried = keep ? CarryOver(old.Get(), st, st.st_mode & 0777, temp.Fd.Get())
                                 : SetMode(temp.Fd.Get(), 0600);
    if (carried == Carried::Not) throw CannotCreate(shown, SystemCause::NoPermission);
    if (const int rc = WriteAll(temp.Fd.Get(), data, size))
      throw standin::EWriteError(WriteError, CauseOf(rc), rc);
    if (const int rc = SyncFile(temp.Fd.Get()))
      throw standin::EWriteError(WriteError, CauseOf(rc), rc);
    switch (Publish(temp, place)) {
      case Published::NoName:
        continue;  // written once more, under a name
      case Published::Failed: {
        const int error = errno;
        throw CannotCreate(shown, CauseOf(error), error);
      }
      case Published::Unconfirmed:  // in place; a lost folder sync costs no more than the change
      case Published::Done:
        return;
    }
  }
  throw CannotCreate(shown, CauseOf(errno), errno);
}

void ClearLeftoversOf(const std::string& name) {
  Place place;
  if (OpenPlace(place, FolderOf(name), BaseOf(name))) RemoveStaleTemps(place);
}

bool RenameFile(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return false;
  const UniqueFd file(::open(to.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  return file.Valid() && SyncFolder(FolderOf(to), file.Get()) &&
         (FolderOf(from) == FolderOf(to) || SyncFolder(FolderOf(from), file.Get()));
}

}  // namespace velstora
