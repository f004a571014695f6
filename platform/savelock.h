#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "platform/heldfile.h"

namespace velstora {

// The one advisory lock that every velstora writer of a save holds from its check of the file to
// the end of its write, without a file beside the save for the game to trip over, and one that
// outlives the rename that gives the save a new file. The game takes no lock; the lock only
// orders velstora's own writers.
//
// POSIX: flock on the file itself (links followed), whatever the writer's rights on its folder, so
// every writer waits on the same lock; one that took it on a file replaced meanwhile takes it on
// the new one. A file about to take the save's name is locked before it does (Cover, and the
// durable writer for the file it renames), so a writer that opens the name just after the rename
// still waits. A save that is not there is its folder's to lock.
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
  // The same for a file held open since its read: the held file is locked itself, and onFile
  // says that the name led to it once the lock was taken. Where the name leads elsewhere by then
  // (the file was replaced), or on Windows, the lock is taken as Take(file.Name()) takes it, and
  // onFile is false.
  static std::optional<SaveLock> Take(const HeldFile& file, std::chrono::milliseconds timeout,
                                      bool& onFile);

  // Locks the file name leads to as well, for as long as this lock is held: the file that is
  // about to take the save's name (restore's backup). True on Windows, whose lock is the name's.
  bool Cover(const std::string& name) const;

  SaveLock(SaveLock&&) noexcept;
  SaveLock& operator=(SaveLock&&) noexcept;
  ~SaveLock();

  // What the system holds for us; releasing it releases the lock. Named here for the system's
  // half, which keeps the locks a thread holds in a chain of them.
  struct THeld;

 private:
  explicit SaveLock(std::unique_ptr<THeld> held);
  void Release() noexcept;
  std::unique_ptr<THeld> FHeld;
};

}  // namespace velstora
