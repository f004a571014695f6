#pragma once

#include <string>

#include "settings/registry.h"

namespace velstora {

// The full path OpenKey(key) names: from the root when key starts with a backslash, else below
// the key open now (current, empty when none); no trailing backslash.
std::string ResolveKeyPath(standin::HKEY root, const std::string& current, const std::string& key);

}  // namespace velstora
