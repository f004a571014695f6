/*
 * Builds full key paths by joining a root's name or the open key's path with the requested key.
 */
#include "settings/registrypath.h"

#include <string_view>

namespace velstora {
namespace {

std::string RootName(standin::HKEY root) {
  switch (root) {
    case standin::HKEY_CURRENT_USER:
      return "HKEY_CURRENT_USER";
    case standin::HKEY_LOCAL_MACHINE:
      return "HKEY_LOCAL_MACHINE";
    default:
      // An unknown root yields an empty name, leaving a path that ValidKeyPath rejects.
      return {};
  }
}

}  // namespace

std::string ResolveKeyPath(standin::HKEY root, const std::string& current, const std::string& key) {
  std::string_view relative = key;
  std::string path;
  if (!relative.empty() && relative.front() == '\\') {
    relative.remove_prefix(1);
    path = RootName(root);
  } else {
    path = current.empty() ? RootName(root) : current;
  }
  // Only one trailing backslash goes: "ZEB\" becomes "ZEB", and a lone "\" names the root.
  if (!relative.empty() && relative.back() == '\\') relative.remove_suffix(1);
  if (!relative.empty()) {
    path += '\\';
    path += relative;
  }
  return path;
}

}  // namespace velstora
