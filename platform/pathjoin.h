#pragma once

#include <string>

namespace velstora {

// folder and name joined by this system's separator ("/", on Windows "\"), none added after a
// separator that ends folder: a path shown to the player in the form the system writes.
std::string JoinPath(const std::string& folder, const std::string& name);

}  // namespace velstora
