/*
 * A URI path is already a local name here, leading slash included.
 */
#include "platform/uripath.h"

namespace velstora {

std::string NameFromUriPath(const std::string& path) {
  return path;
}

}  // namespace velstora
