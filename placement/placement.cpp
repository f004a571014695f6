#include "placement/placement.h"

#include <QGuiApplication>
#include <QScreen>

#include <cstdint>
#include <optional>

#include "platform/registry.h"
#include "widgets/form.h"

namespace velstora {

// Placement is a convenience: whatever goes wrong, of whatever kind, the window opens and closes
// as it would without it, so both functions catch everything.

namespace {

struct Stored {
  std::optional<int> Top, Left, Width, Height;
};

// The values in order, up to the first that cannot be read. OpenKey reads the store once; the
// reads answer from that.
Stored ReadStored(const std::string& key) {
  Stored stored;
  TRegistry registry;
  registry.RootKey = HKEY_LOCAL_MACHINE;
  registry.OpenKey(key, false);  // when it fails, every read below fails
  try {
    stored.Top = registry.ReadInteger("Top");
    stored.Left = registry.ReadInteger("Left");
    stored.Width = registry.ReadInteger("Width");
    stored.Height = registry.ReadInteger("Height");
  } catch (...) {
  }
  registry.CloseKey();
  return stored;
}

// A size of zero or less is never mapped by Qt, and a window larger than every screen cannot be
// moved back; either would leave the window out of reach.
bool SizeFits(int size, int most) {
  return size > 0 && (most <= 0 || size <= most);
}

// Some part of the top edge on a screen, so the window can be seen and dragged by its caption.
bool TopEdgeOnScreen(int left, int top, int width) {
  const auto screens = QGuiApplication::screens();
  if (screens.isEmpty()) return true;  // nothing to judge by
  const std::int64_t first = left;
  const std::int64_t last = first + width - 1;
  for (const QScreen* screen : screens) {
    const QRect area = screen->geometry();
    if (top >= area.top() && top <= area.bottom() && last >= area.left() && first <= area.right())
      return true;
  }
  return false;
}

}  // namespace

void RestorePlacement(TForm& window, const std::string& key) {
  try {
    const Stored stored = ReadStored(key);
    if (!stored.Top) return;

    QRect available;
    for (const QScreen* screen : QGuiApplication::screens())
      available = available.united(screen->availableGeometry());
    const bool widthFits = stored.Width && SizeFits(*stored.Width, available.width());
    const bool heightFits = stored.Height && SizeFits(*stored.Height, available.height());
    const int width = widthFits ? *stored.Width : window.Width();
    const bool placed = TopEdgeOnScreen(stored.Left.value_or(window.Left()), *stored.Top, width);

    // In the stored order; what was read before a failure stays applied.
    if (placed) window.SetTop(*stored.Top);
    if (placed && stored.Left) window.SetLeft(*stored.Left);
    if (widthFits) window.SetWidth(*stored.Width);
    if (heightFits) window.SetHeight(*stored.Height);
    if (placed && stored.Height) window.Position = poDesigned;
  } catch (...) {
  }
}

void StorePlacement(TForm& window, const std::string& key) {
  try {
    TRegistry registry;
    registry.RootKey = HKEY_LOCAL_MACHINE;
    registry.OpenKey(key, true);  // when it fails, the write fails and ends the store
    // In their order, in one rewrite of the store: a large store is parsed once, not four times.
    registry.WriteIntegers({{"Top", window.Top()},
                            {"Left", window.Left()},
                            {"Width", window.Width()},
                            {"Height", window.Height()}});
    registry.CloseKey();
  } catch (...) {
  }
}

}  // namespace velstora
