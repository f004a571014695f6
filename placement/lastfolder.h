#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace velstora {

// The folder of the last save file read, kept as the string value "LastFolder" under the window's
// key, so the file dialog opens where the player keeps the game. Empty when none is stored or it
// cannot be read; storing absorbs every failure, as storing a placement does.
std::string RestoreLastFolder(const std::string& key);
// Also puts the folder at the head of the recent folders ("RecentFolder1" ...), each once.
void StoreLastFolder(const std::string& key, const std::string& folder);

// The folders saves were last read from, newest first, for the file dialog's side bar and
// history; at most RecentFolderCount.
inline constexpr std::size_t RecentFolderCount = 8;
std::vector<std::string> RestoreRecentFolders(const std::string& key);

}  // namespace velstora
