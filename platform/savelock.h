#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "platform/fd.h"

namespace velstora {

// The one advisory lock that every velstora writer of a save holds from its check of the file to
// the end of its write: flock on the folder that holds the file (a link's target's folder), so no
// file is left beside the save for the game to trip over, and the lock outlives the rename that
// gives the save a new inode. Where the folder cannot be opened for reading, the file itself is
// locked instead. The game takes no lock; the lock only orders velstora's own writers.
class SaveLock {
 public:
  // Waits up to timeout for the lock; nullopt when another writer held it all that time. Where
  // neither the folder nor the file can be opened, the lock holds nothing: there is no file to
  // keep from another writer, and the write that follows fails on its own.
  static std::optional<SaveLock> Take(const std::string& name, std::chrono::milliseconds timeout);

  SaveLock(SaveLock&&) = default;
  SaveLock& operator=(SaveLock&&) = default;

 private:
  explicit SaveLock(UniqueFd fd) : FFd(std::move(fd)) {}
  UniqueFd FFd;  // closing it releases the lock
};

}  // namespace velstora
