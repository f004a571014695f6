/*
 * Asks lstat about the name; any failure, even denied access, gives false.
 */
#include "platform/nameexists.h"

#include <sys/stat.h>

namespace velstora {

bool NameExists(const std::string& name) {
  struct stat st {};
  return !name.empty() && ::lstat(name.c_str(), &st) == 0;
}

}  // namespace velstora
