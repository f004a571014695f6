#include "app/placement.h"

#include "platform/registry.h"
#include "widgets/form.h"

// Placement is a convenience: whatever goes wrong, of whatever kind, the window opens and closes
// as it would without it, so both functions catch everything.

void RestorePlacement(TForm& window, const std::string& key) {
  try {
    TRegistry registry;
    registry.RootKey = HKEY_LOCAL_MACHINE;
    registry.OpenKey(key, false);  // when it fails, every read below fails
    try {
      // Each value is applied as soon as it is read: a later failure keeps the earlier ones.
      window.SetTop(registry.ReadInteger("Top"));
      window.SetLeft(registry.ReadInteger("Left"));
      window.SetWidth(registry.ReadInteger("Width"));
      window.SetHeight(registry.ReadInteger("Height"));
      window.Position = poDesigned;
    } catch (...) {
    }
    registry.CloseKey();
  } catch (...) {
  }
}

void StorePlacement(TForm& window, const std::string& key) {
  try {
    TRegistry registry;
    registry.RootKey = HKEY_LOCAL_MACHINE;
    registry.OpenKey(key, true);  // when it fails, the first write fails and ends the store
    registry.WriteInteger("Top", window.Top());
    registry.WriteInteger("Left", window.Left());
    registry.WriteInteger("Width", window.Width());
    registry.WriteInteger("Height", window.Height());
    registry.CloseKey();
  } catch (...) {
  }
}
