#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace velstora {

// The one advisory lock that every velstora writer of a save holds from its check of the file to
// the end of its write, without a file beside the save for the game to trip over, and one that
// outlives the rename that gives the save a new file. The game takes no lock; the lock only
// orders velstora's own writers.
//
// POSIX: flock on the folder that holds the file (a link's target's folder); where the folder
// cannot be opened for reading, the file itself is locked instead.
// Windows: a named mutex of the user's session, keyed on the save's final path (links followed,
// case folded, as the file system compares names), so every name of one file takes one lock. A
// writer that died holding it leaves it free. It is released by the thread that took it, and a
// second take in the same process waits as one in another process does.
class SaveLock {
 public:
  // Waits up to timeout for the lock; nullopt when another writer held it all that time. Where
  // the file's folder cannot be found, the lock holds nothing: there is no file to keep from
  // another writer, and the write that follows fails on its own.
  static std::optional<SaveLock> Take(const std::string& name, std::chrono::milliseconds timeout);

  SaveLock(SaveLock&&) noexcept;
  SaveLock& operator=(SaveLock&&) noexcept;
  ~SaveLock();

 private:
  struct THeld;  // what the system holds for us; releasing it releases the lock
  explicit SaveLock(std::unique_ptr<THeld> held);
  std::unique_ptr<THeld> FHeld;
};

}  // namespace velstora
