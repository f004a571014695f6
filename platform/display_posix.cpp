#include "platform/display.h"

#include <cstdlib>
#include <string_view>

namespace velstora {

namespace {

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

bool DisplayAvailable(const std::string& platform) {
  std::string chosen = platform;
  if (chosen.empty()) {
    const char* variable = std::getenv("QT_QPA_PLATFORM");
    chosen = variable != nullptr ? variable : "";
  }
  std::string_view rest(chosen);
  if (rest.empty()) return Set("DISPLAY");  // Qt's default here is xcb
  // A list is tried in order: any one that can start will do.
  while (!rest.empty()) {
    const auto end = rest.find(';');
    std::string_view one = rest.substr(0, end);
    one = one.substr(0, one.find(':'));  // "offscreen:fontengine=..." names offscreen
    if (one == "xcb") {
      if (Set("DISPLAY")) return true;
    } else if (one.starts_with("wayland")) {
      if (Set("WAYLAND_DISPLAY")) return true;
    } else if (!one.empty()) {
      return true;  // offscreen, vnc, eglfs ...: Qt judges them itself
    }
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  return false;
}

}  // namespace velstora
