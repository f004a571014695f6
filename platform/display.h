#pragma once

#include <string>

namespace velstora {

// True when a window can be shown on the platform Qt is told to load (its -platform option, else
// $QT_QPA_PLATFORM, empty for the default): on Linux, xcb needs $DISPLAY and wayland
// $WAYLAND_DISPLAY, and a list ("wayland;xcb") needs one of them; on Windows, always.
bool DisplayAvailable(const std::string& platform);

}  // namespace velstora
