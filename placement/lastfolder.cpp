/*
 * Each call opens its own TRegistry inside the try, so an exception ends as an empty string or a
 * skipped write.
 */
#include "placement/lastfolder.h"

#include "platform/registry.h"

namespace velstora {

namespace {

const char* const ValueName = "LastFolder";

}  // namespace

std::string RestoreLastFolder(const std::string& key) {
  try {
    TRegistry registry;
    registry.RootKey = HKEY_LOCAL_MACHINE;
    if (!registry.OpenKey(key, false)) return {};
    return registry.ReadString(ValueName);
  } catch (...) {
    return {};
  }
}

void StoreLastFolder(const std::string& key, const std::string& folder) {
  try {
    TRegistry registry;
    registry.RootKey = HKEY_LOCAL_MACHINE;
    // Passing true creates a missing key, where restoring passes false and returns empty.
    if (registry.OpenKey(key, true)) registry.WriteString(ValueName, folder);
  } catch (...) {
    // A folder not remembered only costs the player a click.
  }
}

}  // namespace velstora
