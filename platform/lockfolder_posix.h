#pragma once

#include <string>

#include "platform/fd.h"
#include "platform/instancelock.h"

// For the POSIX sources of this folder only.
namespace velstora {

// The folder a running copy's markers live in: the runtime folder when it is ours, else our
// private folder under the temporary root (made when missing). Invalid when neither can be used;
// path is set to the folder's name when one is opened.
UniqueFd OpenLockFolder(const LockFolders& folders, std::string& path);

}  // namespace velstora
