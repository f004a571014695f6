#include "platform/fileidentity_posix.h"
#include "platform/fileidentity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <memory>

#include "base/hashbytes.h"
#include "platform/fd.h"

namespace velstora {
namespace {

// Opens name as a regular file for reading, with its status; an invalid descriptor otherwise.
// O_NONBLOCK: a FIFO swapped in at the name must not hang the caller.
UniqueFd OpenRegular(const std::string& name, struct stat& st) {
  UniqueFd file(::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!file.Valid() || ::fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode)) file.Reset();
  return file;
}

// The clock that stamps files, read before the file's status is: a change after the look gets a
// time stamp from this tick on.
struct timespec StampClock() {
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return now;
}

bool Before(std::int64_t seconds, std::int64_t nanoseconds, const struct timespec& t) {
  return seconds < t.tv_sec || (seconds == t.tv_sec && nanoseconds < t.tv_nsec);
}

FileIdentity FromStat(const struct stat& st, const struct timespec& looked) {
  FileIdentity id;
  id.Device = st.st_dev;
  id.Inode = st.st_ino;
  id.Size = st.st_size;
  id.ModifiedSeconds = st.st_mtim.tv_sec;
  id.ModifiedNanoseconds = st.st_mtim.tv_nsec;
  id.ChangedSeconds = st.st_ctim.tv_sec;
  id.ChangedNanoseconds = st.st_ctim.tv_nsec;
  // A change time of whole seconds may come from a file system that keeps no more: then a later
  // change within the same two seconds could get the very same stamp.
  struct timespec settled = looked;
  if (st.st_ctim.tv_nsec == 0) settled.tv_sec -= 2;
  id.Settled = Before(id.ChangedSeconds, id.ChangedNanoseconds, settled);
  return id;
}

}  // namespace

std::optional<FileIdentity> IdentifyFile(const std::string& name) {
  const struct timespec looked = StampClock();
  struct stat st {};
  const UniqueFd file = OpenRegular(name, st);
  if (!file.Valid()) return std::nullopt;

  // One block for the life of the thread: a check before every write should not allocate.
  constexpr std::size_t BlockSize = 256 << 10;
  thread_local const std::unique_ptr<unsigned char[]> block(new unsigned char[BlockSize]);
  ContentHasher hasher;
  std::int64_t total = 0;
  for (;;) {
    const ssize_t got = ::read(file.Get(), block.get(), BlockSize);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    hasher.Add(block.get(), static_cast<std::size_t>(got));
    total += got;
  }

  FileIdentity id = FromStat(st, looked);
  id.Size = total;
  id.ContentHash = hasher.Value();
  return id;
}

std::optional<FileIdentity> StatFile(const std::string& name) {
  const struct timespec looked = StampClock();
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return FromStat(st, looked);
}

std::optional<FileIdentity> StatFileAt(int folder, const std::string& name, int flags) {
  const struct timespec looked = StampClock();
  struct stat st {};
  if (::fstatat(folder, name.c_str(), &st, flags) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return FromStat(st, looked);
}

std::optional<FileIdentity> StatOpenFile(int fd) {
  const struct timespec looked = StampClock();
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return FromStat(st, looked);
}

bool StillTheFile(const std::string& name, const FileIdentity& then) {
  if (then.Settled) {
    const auto now = StatFile(name);
    return now && now->SameStatus(then);
  }
  return IdentifyFile(name) == then;
}

}  // namespace velstora
