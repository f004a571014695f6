#pragma once

#include <string>

namespace velstora {

// The folder of the last save file read, kept as the string value "LastFolder" under the window's
// key, so the file dialog opens where the player keeps the game. Empty when none is stored or it
// cannot be read; storing absorbs every failure, as storing a placement does.
std::string RestoreLastFolder(const std::string& key);
void StoreLastFolder(const std::string& key, const std::string& folder);

}  // namespace velstora
