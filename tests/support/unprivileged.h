#pragma once

#include <sys/fsuid.h>
#include <unistd.h>

namespace velstora::testing {

// File access checks as an unprivileged user for a while, so that read-only holds for root too.
class AsUnprivileged {
 public:
  AsUnprivileged() {
    if (geteuid() == 0) {
      setfsuid(65534);
      active_ = setfsuid(static_cast<uid_t>(-1)) == 65534;
    } else {
      active_ = true;
    }
  }
  ~AsUnprivileged() {
    if (geteuid() == 0) setfsuid(0);
  }
  AsUnprivileged(const AsUnprivileged&) = delete;
  AsUnprivileged& operator=(const AsUnprivileged&) = delete;
  bool Active() const { return active_; }

 private:
  bool active_ = false;
};

}  // namespace velstora::testing
