#pragma once

#include <optional>
#include <string>

#include "platform/fileidentity.h"

// For the POSIX sources of this folder only.
namespace velstora {

// The identity of what name stands for in the open folder, as StatFile (flags as fstatat takes
// them); nullopt when it is no regular file.
std::optional<FileIdentity> StatFileAt(int folder, const std::string& name, int flags);

}  // namespace velstora
