#pragma once

#include <string>

namespace velstora {

// True when anything stands at the name: a file, a folder, or a link, even one that leads
// nowhere. Links are not followed: what counts is that the name is taken.
bool NameExists(const std::string& name);

}  // namespace velstora
