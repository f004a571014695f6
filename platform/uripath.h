#pragma once

#include <string>

namespace velstora {

// The local name a file URI's path stands for ("/C:/Games/KOUKAI2.DAT" is C:\Games\KOUKAI2.DAT
// on Windows; elsewhere the path is the name), its bytes as they are.
std::string NameFromUriPath(const std::string& path);

}  // namespace velstora
