#pragma once

#include <memory>
#include <string>

namespace velstora {

// Where a lock file may live: the user's runtime folder when there is a usable one, else a
// private folder of this user's under the temporary root. Windows needs neither: its marker is a
// named mutex of the user's session.
struct LockFolders {
  std::string RuntimeDir;
  std::string TempRoot = "/tmp";
};

// RuntimeDir from $XDG_RUNTIME_DIR (empty when unset), TempRoot /tmp; nothing on Windows.
LockFolders DefaultLockFolders();

// The marker of a running copy: an exclusive flock on a file of the given name, or on Windows the
// named mutex of that name, created and found existing in one call. Trying and taking it is one
// step, so of many simultaneous starts exactly one gets it; the system drops it when the process
// ends, however it ends, so a crashed copy never blocks the next start.
class InstanceLock {
 public:
  enum TState {
    Acquired,       // this object holds the lock until it is destroyed
    HeldByAnother,  // another open of the same file holds it: a copy is running
    Unavailable     // no usable folder or file; nothing is held and nothing refuses us
  };

  explicit InstanceLock(const std::string& name, const LockFolders& folders = DefaultLockFolders());
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  TState State() const { return FState; }
  // The lock file's path (the mutex's name on Windows), empty when no folder could be used.
  const std::string& Path() const { return FPath; }

 private:
  struct THeld;  // what the system holds for us while we run
  std::unique_ptr<THeld> FHeld;
  TState FState = Unavailable;
  std::string FPath;
};

}  // namespace velstora
