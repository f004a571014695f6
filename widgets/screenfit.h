#pragma once

#include <QRect>

namespace velstora {

// Outer bounds moved just enough to lie wholly on the area: a window that fits stays where it
// is. One wider or higher than the area is put at the area's left or top edge, so that its title
// bar and close box can be reached.
QRect FitInto(const QRect& outer, const QRect& area);

// The available area (the screen without its panels) of the screen that holds the most of the
// outer bounds; the primary screen's when they lie on none. Empty when there is no screen.
QRect AvailableAreaFor(const QRect& outer);

}  // namespace velstora
