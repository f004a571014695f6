#pragma once

namespace velstora::testing {

// File access checks as an unprivileged user for a while, so that read-only holds for root too.
// Not active where that cannot be done (Windows has no such user: its files are refused by
// access lists alone).
class AsUnprivileged {
 public:
  AsUnprivileged();
  ~AsUnprivileged();
  AsUnprivileged(const AsUnprivileged&) = delete;
  AsUnprivileged& operator=(const AsUnprivileged&) = delete;
  bool Active() const { return active_; }

 private:
  bool active_ = false;
};

}  // namespace velstora::testing
