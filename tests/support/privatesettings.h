#pragma once

#include <memory>

namespace velstora::testing {

// A settings store of the test's own while this lives, empty at first: TRegistry reads and writes
// there, and nothing of the user's own settings is seen or touched. Elsewhere a private
// XDG_CONFIG_HOME; on Windows the user's registry root mapped to a key of its own
// (RegOverridePredefKey), removed with everything in it at the end.
class PrivateSettings {
 public:
  PrivateSettings();
  ~PrivateSettings();
  PrivateSettings(const PrivateSettings&) = delete;
  PrivateSettings& operator=(const PrivateSettings&) = delete;

 private:
  struct TState;
  std::unique_ptr<TState> FState;
};

}  // namespace velstora::testing
