#pragma once

// Where the main window goes on the screen: inside the work area (the screen less its
// panels) where it fits; where it does not, with its title row (the drag area and the
// minimise and close buttons) inside, so the user can always move, minimise or hide it.
// Plain arithmetic on rectangles, in whatever unit the caller's screen uses.

#include "skin/HitTest.h"
#include "skin/SkinLayout.h"

namespace trq::skin {

// The main layout's title row in window coordinates: from the window's top left corner to
// the far corner of the minimise and close buttons (main items 12 and 13).
SkinRect TitleRow(const SkinLayout& main);

// Where `window` (screen coordinates) goes when moved as little as possible so that:
//   - on an axis where the window fits the work area, all of it lies inside;
//   - on an axis where it does not, `titleRow` (window coordinates) lies inside;
//   - where even the row does not fit, the row's top meets the work area's top and its
//     right end (where the buttons are) the work area's right edge.
SkinPoint FitWindow(const SkinRect& window, const SkinRect& workArea, const SkinRect& titleRow);

// A window `width` x `height` centred in the work area, then fitted as above.
SkinPoint CentreWindow(std::int32_t width, std::int32_t height, const SkinRect& workArea,
                       const SkinRect& titleRow);

}  // namespace trq::skin
