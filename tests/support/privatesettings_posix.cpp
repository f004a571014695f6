/*
 * Gives a test its own settings by pointing XDG_CONFIG_HOME at a temporary folder, then restores
 * the earlier value or its absence.
 */
#include "tests/support/privatesettings.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "tests/support/tempdir.h"

namespace velstora::testing {

struct PrivateSettings::TState {
  TempDir Config;
  std::optional<std::string> Before;
};

PrivateSettings::PrivateSettings() : FState(std::make_unique<TState>()) {
  // Copied first, because setenv may invalidate the pointer getenv returned.
  if (const char* before = std::getenv("XDG_CONFIG_HOME")) FState->Before = before;
  ::setenv("XDG_CONFIG_HOME", FState->Config.path().c_str(), 1);
}

PrivateSettings::~PrivateSettings() {
  if (FState->Before)
    ::setenv("XDG_CONFIG_HOME", FState->Before->c_str(), 1);
  else
    ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace velstora::testing
