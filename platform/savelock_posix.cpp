#include "platform/savelock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "platform/durablefile.h"
#include "platform/fd.h"
#include "platform/heldfile_posix.h"
#include "platform/savelockcover.h"

namespace velstora {

struct SaveLock::THeld {
  UniqueFd Fd;  // closing it releases the lock
  // Fd shares its open file with a held file's descriptor, whose lock a close of Fd alone would
  // not release: it is released first.
  bool Shared = false;
  // The files that take the save's name while the lock is held, locked before they do: a writer
  // that opens the name after the rename waits on them as on the file it replaced.
  std::vector<UniqueFd> Covered;
  THeld* Outer = nullptr;  // the lock this thread held before this one

  THeld() = default;
  THeld(const THeld&) = delete;
  THeld& operator=(const THeld&) = delete;
  ~THeld() {
    if (Shared && Fd.Valid()) ::flock(Fd.Get(), LOCK_UN);
  }
};

namespace {

thread_local SaveLock::THeld* g_innermost = nullptr;

// The file itself is locked, links followed, by every writer whatever its rights on the folder:
// any writer can open the file it is about to read. A file that is not there is its folder's to
// lock, where the folder can be read.
UniqueFd OpenToLock(const std::string& name) {
  constexpr int Flags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  const auto folder = [&name] {
    return UniqueFd(::open(FolderOf(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  };
  // Only a regular file is opened: a device or FIFO put at the name is never touched (the write
  // that follows refuses it anyway).
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0) return errno == ENOENT ? folder() : UniqueFd();
  if (!S_ISREG(st.st_mode)) return folder();
  UniqueFd fd(::open(name.c_str(), O_RDONLY | Flags));
  if (!fd.Valid() && errno == EACCES) fd.Reset(::open(name.c_str(), O_WRONLY | Flags));
  if (!fd.Valid() && errno == ENOENT) return folder();
  return fd;
}

// The name still leads to the locked file (or, for a folder's lock, still to no file): a writer
// that took the lock on a file another writer has replaced since holds nothing worth having.
bool StillLeadsTo(const std::string& name, int fd) {
  struct stat held {
  }, now{};
  if (::fstat(fd, &held) != 0) return false;
  if (S_ISDIR(held.st_mode))
    return ::stat(name.c_str(), &now) != 0 ? errno == ENOENT : !S_ISREG(now.st_mode);
  return ::stat(name.c_str(), &now) == 0 && now.st_dev == held.st_dev && now.st_ino == held.st_ino;
}

bool Cover(int fd) {
  if (g_innermost == nullptr || fd < 0) return true;
  UniqueFd copy(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
  if (!copy.Valid()) return false;
  for (;;) {
    if (::flock(copy.Get(), LOCK_EX | LOCK_NB) == 0) break;
    if (errno != EINTR) return false;
  }
  g_innermost->Covered.push_back(std::move(copy));
  return true;
}

}  // namespace

bool CoverWithSaveLock(int fd) {
  return Cover(fd);
}

bool SaveLock::Cover(const std::string& name) const {
  const UniqueFd fd(::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.Valid()) return false;
  UniqueFd copy(::fcntl(fd.Get(), F_DUPFD_CLOEXEC, 0));
  while (copy.Valid() && ::flock(copy.Get(), LOCK_EX | LOCK_NB) != 0)
    if (errno != EINTR) return false;
  if (!copy.Valid()) return false;
  FHeld->Covered.push_back(std::move(copy));
  return true;
}

SaveLock::SaveLock(std::unique_ptr<THeld> held) : FHeld(std::move(held)) {
  FHeld->Outer = g_innermost;
  g_innermost = FHeld.get();
}
SaveLock::SaveLock(SaveLock&& other) noexcept : FHeld(std::move(other.FHeld)) {}
SaveLock& SaveLock::operator=(SaveLock&& other) noexcept {
  if (this != &other) {
    Release();
    FHeld = std::move(other.FHeld);
  }
  return *this;
}
SaveLock::~SaveLock() {
  Release();
}

void SaveLock::Release() noexcept {
  if (!FHeld) return;
  // Out of the thread's chain wherever it stands in it.
  for (THeld** link = &g_innermost; *link != nullptr; link = &(*link)->Outer) {
    if (*link == FHeld.get()) {
      *link = FHeld->Outer;
      break;
    }
  }
  FHeld.reset();
}

std::optional<SaveLock> SaveLock::Take(const std::string& name, std::chrono::milliseconds timeout) {
  auto held = std::make_unique<THeld>();
  const bool taken = WaitForLock(
      [&] {
        held->Fd = OpenToLock(name);
        // Neither the file nor its folder can be opened: there is nothing to keep another
        // writer from, and the write fails on its own, saying why.
        if (!held->Fd.Valid()) return LockTry::Taken;
        if (::flock(held->Fd.Get(), LOCK_EX | LOCK_NB) != 0)
          return errno == EWOULDBLOCK || errno == EINTR ? LockTry::Busy : LockTry::Failed;
        // Replaced while we waited: the lock goes with the old file, so the new one is locked.
        return StillLeadsTo(name, held->Fd.Get()) ? LockTry::Taken : LockTry::Busy;
      },
      timeout);
  if (!taken) return std::nullopt;
  return SaveLock(std::move(held));
}

std::optional<SaveLock> SaveLock::Take(const HeldFile& file, std::chrono::milliseconds timeout,
                                       bool& onFile) {
  onFile = false;
  const int fd = file.System().File.Get();
  if (fd < 0) return Take(file.Name(), timeout);
  auto held = std::make_unique<THeld>();
  // A descriptor of its own that shares the held one's open file, and so its lock: the held
  // file may take another descriptor (its next file) while the lock is held.
  held->Fd.Reset(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
  if (!held->Fd.Valid()) return Take(file.Name(), timeout);
  held->Shared = true;
  const bool taken = WaitForLock(
      [&] {
        if (::flock(held->Fd.Get(), LOCK_EX | LOCK_NB) == 0) return LockTry::Taken;
        return errno == EWOULDBLOCK || errno == EINTR ? LockTry::Busy : LockTry::Failed;
      },
      timeout);
  if (!taken) return std::nullopt;
  // Replaced since it was read: the lock that counts is the new file's.
  if (!file.AtName()) {
    held.reset();
    return Take(file.Name(), timeout);
  }
  onFile = true;
  return SaveLock(std::move(held));
}

}  // namespace velstora
