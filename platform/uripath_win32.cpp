#include "platform/uripath.h"

#include <algorithm>

namespace velstora {

std::string NameFromUriPath(const std::string& path) {
  // "/C:/Games/KOUKAI2.DAT": the drive's letter follows the slash; names use backslashes.
  std::string name = path.starts_with('/') ? path.substr(1) : path;
  std::replace(name.begin(), name.end(), '/', '\\');
  return name;
}

}  // namespace velstora
