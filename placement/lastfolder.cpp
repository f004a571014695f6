/*
 * Keeps the last save folder and a short history of folders as string values under one registry
 * key. Storing writes the last folder first, then reads the history back, moves the folder to its
 * front and rewrites it. Both restores open the key without creating it and give an empty result
 * when it does not open.
 */
#include "placement/lastfolder.h"

#include <algorithm>

#include "settings/registry.h"

namespace velstora {

namespace {

const char* const ValueName = "LastFolder";
const char* const RecentPrefix = "RecentFolder";

std::string RecentName(std::size_t index) {
  return RecentPrefix + std::to_string(index + 1);
}

// The list as stored, up to the first value that is missing or unreadable.
std::vector<std::string> ReadRecent(const standin::TRegistry& registry) {
  std::vector<std::string> folders;
  try {
    // The list's size picks the next name, 0 giving RecentFolder1, and a throw from ReadString
    // ends the loop with the earlier entries kept.
    while (folders.size() < RecentFolderCount)
      folders.push_back(registry.ReadString(RecentName(folders.size())));
  } catch (...) {
  }
  return folders;
}

}  // namespace

std::string RestoreLastFolder(const std::string& key) {
  try {
    standin::TRegistry registry;
    registry.RootKey = standin::HKEY_LOCAL_MACHINE;
    if (!registry.OpenKey(key, false)) return {};
    return registry.ReadString(ValueName);
  } catch (...) {
    return {};
  }
}

std::vector<std::string> RestoreRecentFolders(const std::string& key) {
  try {
    standin::TRegistry registry;
    registry.RootKey = standin::HKEY_LOCAL_MACHINE;
    if (!registry.OpenKey(key, false)) return {};
    return ReadRecent(registry);
  } catch (...) {
    return {};
  }
}

void StoreLastFolder(const std::string& key, const std::string& folder) {
  try {
    standin::TRegistry registry;
    registry.RootKey = standin::HKEY_LOCAL_MACHINE;
    if (!registry.OpenKey(key, true)) return;
    registry.WriteString(ValueName, folder);
    // Newest first, each folder once.
    std::vector<std::string> recent = ReadRecent(registry);
    // Removing before inserting keeps the folder single: with A, B, C stored, storing C gives C,
    // A, B. The match is exact, so another spelling counts as another folder.
    recent.erase(std::remove(recent.begin(), recent.end(), folder), recent.end());
    recent.insert(recent.begin(), folder);
    // With eight other folders stored, the insert makes nine and the oldest drops off.
    if (recent.size() > RecentFolderCount) recent.resize(RecentFolderCount);
    for (std::size_t i = 0; i < recent.size(); ++i) registry.WriteString(RecentName(i), recent[i]);
  } catch (...) {
    // A folder not remembered only costs the player a click.
  }
}

}  // namespace velstora
