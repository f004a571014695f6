#include "platform/savelock.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <thread>

#include "platform/fd.h"

namespace velstora {

struct SaveLock::THeld {
  UniqueFd Fd;  // closing it releases the lock
};

namespace {

// The folder the file lies in, a link followed, so that every name of one file locks one folder
// (a folder reached by other paths is still the one folder, and flock holds on the folder itself).
std::string FolderOfFile(const std::string& name) {
  struct stat st {};
  std::string path = name;
  if (::lstat(name.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    const std::unique_ptr<char, decltype(&::free)> real(::realpath(name.c_str(), nullptr), ::free);
    if (real) path = real.get();
  }
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

UniqueFd OpenToLock(const std::string& name) {
  UniqueFd fd(::open(FolderOfFile(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.Valid()) fd.Reset(::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  return fd;
}

}  // namespace

SaveLock::SaveLock(std::unique_ptr<THeld> held) : FHeld(std::move(held)) {}
SaveLock::SaveLock(SaveLock&&) noexcept = default;
SaveLock& SaveLock::operator=(SaveLock&&) noexcept = default;
SaveLock::~SaveLock() = default;

std::optional<SaveLock> SaveLock::Take(const std::string& name, std::chrono::milliseconds timeout) {
  auto held = std::make_unique<THeld>(THeld{OpenToLock(name)});
  // Neither the folder nor the file is there: there is nothing to keep another writer from, and
  // the write fails on its own, saying why.
  if (!held->Fd.Valid()) return SaveLock(std::move(held));
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (::flock(held->Fd.Get(), LOCK_EX | LOCK_NB) == 0) return SaveLock(std::move(held));
    if (errno != EWOULDBLOCK && errno != EINTR) return std::nullopt;
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace velstora
