#include "platform/heldfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <vector>

#include "platform/durablefile.h"
#include "platform/durablefile_posix.h"
#include "platform/fileidentity_posix.h"
#include "platform/heldfile_posix.h"
#include "platform/inputfile_posix.h"

namespace velstora {
namespace {

constexpr int ReadFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

// A folder we may search but not read is held as a path alone.
bool OpenFolder(HeldFile::THeld& held, const std::string& folder) {
  held.FolderPath = folder;
  held.Folder.Reset(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  held.FolderReadable = held.Folder.Valid();
  if (!held.FolderReadable)
    held.Folder.Reset(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  return held.Folder.Valid();
}

// The file opened in its own folder, never through a link there: a link at the name is followed
// to its file once, and that file's folder is held instead. -1 (errno set) when it cannot be.
int OpenInFolder(HeldFile::THeld& held) {
  std::string target = held.Name;
  for (int attempt = 0; attempt < 2; ++attempt) {
    const std::string base = BaseOf(target);
    if (!UsableBase(base) || !OpenFolder(held, FolderOf(target))) break;
    held.Base = base;
    const int fd = ::openat(held.Folder.Get(), base.c_str(), ReadFlags | O_NOFOLLOW);
    if (fd >= 0 || errno != ELOOP) return fd;
    // A link: its file's folder is the one a replace writes in.
    held.ViaLink = true;
    target = RealTarget(held.Name);
    if (target.empty()) break;
  }
  held.Folder.Reset();
  return -2;
}

}  // namespace

HeldFile::HeldFile(const std::string& name) : FHeld(std::make_unique<THeld>()) {
  THeld& held = *FHeld;
  held.Name = name;
  int fd = name.empty() ? -2 : OpenInFolder(held);
  // No folder to hold (or a link that changed while it was followed): the plain open, by name.
  if (fd == -2) fd = ::open(name.c_str(), ReadFlags);
  if (fd < 0) {
    held.Why = InputFailureOf(errno);
    held.Error = errno;
    return;
  }
  held.File.Reset(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    held.Why = InputFailureOf(errno);
    held.Error = errno;
    held.File.Reset();
  } else if (!S_ISREG(st.st_mode)) {
    held.Why =
        S_ISDIR(st.st_mode) ? InputFile::Failure::IsFolder : InputFile::Failure::NotRegularFile;
    held.File.Reset();
  }
  if (!held.File.Valid()) {
    held.Folder.Reset();
    return;
  }
  held.Size = st.st_size;
}

HeldFile::~HeldFile() = default;

bool HeldFile::Valid() const {
  return FHeld->File.Valid();
}

InputFile::Failure HeldFile::Why() const {
  return FHeld->Why;
}

int HeldFile::SystemError() const {
  return FHeld->Error;
}

const std::string& HeldFile::Name() const {
  return FHeld->Name;
}

std::int64_t HeldFile::Size() const {
  return FHeld->Size;
}

std::int64_t HeldFile::Read(void* buffer, std::size_t count) {
  if (!Valid()) return -1;
  for (;;) {
    const ssize_t got = ::read(FHeld->File.Get(), buffer, count);
    if (got < 0 && errno == EINTR) continue;
    return got;
  }
}

void HeldFile::EndOfRead() {}  // kept open: nobody is kept from the file by that here

namespace {

// A change time that lies in the clock tick that is still running may yet be given to a later
// change; large files wait for the next tick rather than be read twice.
constexpr std::int64_t SettleSize = std::int64_t{4} << 20;

}  // namespace

std::optional<FileIdentity> HeldFile::Status(bool settle) const {
  if (!Valid()) return std::nullopt;
  auto id = StatOpenFile(FHeld->File.Get());
  if (!settle || !id || id->Settled || id->Size < SettleSize || id->ChangedNanoseconds == 0)
    return id;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
  while (std::chrono::steady_clock::now() < deadline) {
    const struct timespec pause = {0, 500000};
    ::nanosleep(&pause, nullptr);
    id = StatOpenFile(FHeld->File.Get());
    if (!id || id->Settled) break;
  }
  return id;
}

std::optional<FileIdentity> HeldFile::NameStatus() const {
  const THeld& held = *FHeld;
  if (!held.Placed() || held.ViaLink) return StatFile(held.Name);
  return StatFileAt(held.Folder.Get(), held.Base, AT_SYMLINK_NOFOLLOW);
}

bool HeldFile::AtName() const {
  const auto there = NameStatus();
  const auto here = Valid() ? StatOpenFile(FHeld->File.Get()) : std::nullopt;
  return there && here && there->Device == here->Device && there->Inode == here->Inode;
}

Result HeldFile::ReadAll(FileContent& content) const {
  if (!Valid()) return FromErrno(EBADF);
  const int fd = FHeld->File.Get();
  struct stat st {};
  if (::fstat(fd, &st) != 0) return FromErrno(errno);
  // A byte more than its size: the read that finds the end then needs no larger block. The
  // block content brings is used when it is large enough.
  std::vector<std::uint8_t>& bytes = content.Bytes;
  bytes.resize(static_cast<std::size_t>(st.st_size) + 1);
  std::size_t done = 0;
  for (;;) {
    if (done == bytes.size()) bytes.resize(bytes.size() + 4096);  // it may have grown
    const ssize_t n =
        ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return FromErrno(errno);
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  bytes.resize(done);
  content.Modified = {st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
  return FromErrno(0);
}

std::optional<std::string> HeldFile::RealPath() const {
  const THeld& held = *FHeld;
  if (!held.Placed()) return velstora::RealPath(held.Name);
  auto folder = velstora::RealPath(held.FolderPath);
  if (!folder) return std::nullopt;
  if (folder->back() != '/') *folder += '/';
  return *folder + held.Base;
}

}  // namespace velstora
