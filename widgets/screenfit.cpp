/*
 * Picks the screen area a window belongs to and moves the window's outer bounds into it, each axis
 * on its own, without ever resizing them.
 */
#include "widgets/screenfit.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cstdint>

namespace velstora {

namespace {

// The one coordinate along an axis: kept where it fits, else moved in by as much as lies out.
int FitAlong(int start, int length, int areaStart, int areaLength) {
  // Must come before the clamp, whose upper bound would otherwise lie below its lower one, which
  // std::clamp does not allow.
  if (length >= areaLength) return areaStart;
  return std::clamp(start, areaStart, areaStart + areaLength - length);
}

}  // namespace

QRect FitInto(const QRect& outer, const QRect& area) {
  if (area.isEmpty()) return outer;
  return {FitAlong(outer.x(), outer.width(), area.x(), area.width()),
          FitAlong(outer.y(), outer.height(), area.y(), area.height()), outer.width(),
          outer.height()};
}

QRect AvailableAreaFor(const QRect& outer) {
  const QScreen* best = nullptr;
  std::int64_t bestShare = 0;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect shared = screen->geometry() & outer;
    const std::int64_t share = std::int64_t{shared.width()} * shared.height();
    // Strictly greater, so of two screens with equal shares the first listed wins.
    if (!shared.isEmpty() && share > bestShare) {
      best = screen;
      bestShare = share;
    }
  }
  if (best == nullptr) best = QGuiApplication::primaryScreen();
  return best != nullptr ? best->availableGeometry() : QRect();
}

}  // namespace velstora
