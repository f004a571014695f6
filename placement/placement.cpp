#include "placement/placement.h"

#include <QGuiApplication>
#include <QScreen>

#include <cstdint>
#include <optional>

#include "settings/registry.h"
#include "widgets/form.h"

namespace velstora {

// Placement is a convenience: whatever goes wrong, of whatever kind, the window opens and closes
// as it would without it, so both functions catch everything.

namespace {

struct Stored {
  std::optional<int> Top, Left, Width, Height;
  bool Maximized = false;
};

// The values in order, up to the first that cannot be read. OpenKey reads the store once; the
// reads answer from that.
Stored ReadStored(const std::string& key) {
  Stored stored;
  standin::TRegistry registry;
  registry.RootKey = standin::HKEY_LOCAL_MACHINE;
  registry.OpenKey(key, false);  // when it fails, every read below fails
  try {
    stored.Top = registry.ReadInteger("Top");
    stored.Left = registry.ReadInteger("Left");
    stored.Width = registry.ReadInteger("Width");
    stored.Height = registry.ReadInteger("Height");
  } catch (...) {
  }
  try {
    stored.Maximized = registry.ReadInteger("Maximized") != 0;
  } catch (...) {
  }
  registry.CloseKey();
  return stored;
}

// A size of zero or less is never mapped by Qt, and a window larger than every screen cannot be
// moved back; either would leave the window out of reach. One below the window's least would hide
// some of its controls.
bool SizeFits(int size, int least, int most) {
  return size > 0 && size >= least && (most <= 0 || size <= most);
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
    const bool widthFits =
        stored.Width && SizeFits(*stored.Width, window.minimumWidth(), available.width());
    const bool heightFits =
        stored.Height && SizeFits(*stored.Height, window.minimumHeight(), available.height());
    const int width = widthFits ? *stored.Width : window.Width();
    const bool placed = TopEdgeOnScreen(stored.Left.value_or(window.Left()), *stored.Top, width);

    // In the stored order; what was read before a failure stays applied.
    if (placed) window.SetTop(*stored.Top);
    if (placed && stored.Left) window.SetLeft(*stored.Left);
    if (widthFits) window.SetWidth(*stored.Width);
    if (heightFits) window.SetHeight(*stored.Height);
    if (placed && stored.Height) window.Position = poDesigned;
    // Shown maximised, and back at these bounds when restored.
    if (stored.Maximized && window.BorderStyle() == bsSizeable) window.MaximizeWhenShown();
  } catch (...) {
  }
}

void StorePlacement(TForm& window, const std::string& key) {
  try {
    standin::TRegistry registry;
    registry.RootKey = standin::HKEY_LOCAL_MACHINE;
    registry.OpenKey(key, true);  // when it fails, the write fails and ends the store
    // A maximised window keeps the bounds it goes back to, and that it was maximised.
    const bool maximized = window.isMaximized();
    const QRect outer = maximized
                            ? window.NormalBounds()
                            : QRect(window.Left(), window.Top(), window.Width(), window.Height());
    // In their order, in one rewrite of the store: a large store is parsed once, not five times.
    registry.WriteIntegers({{"Top", outer.top()},
                            {"Left", outer.left()},
                            {"Width", outer.width()},
                            {"Height", outer.height()},
                            {"Maximized", maximized ? 1 : 0}});
    registry.CloseKey();
  } catch (...) {
  }
}

}  // namespace velstora
