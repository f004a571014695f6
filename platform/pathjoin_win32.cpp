/*
 * Joins folder and name with a backslash, unless folder is empty or already ends in either
 * separator.
 */
#include "platform/pathjoin.h"

namespace velstora {

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder.back() == '\\' || folder.back() == '/') return folder + name;
  return folder + '\\' + name;
}

}  // namespace velstora
