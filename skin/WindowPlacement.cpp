/*
 * Places the main window within the work area. Each axis is fitted on its own in 64-bit
 * arithmetic, and the result is clamped back into the 32-bit range. TitleRow gives the part of the
 * window to keep visible, FitWindow moves a position into the area, and CentreWindow centres the
 * window before fitting it.
 */
#include "skin/WindowPlacement.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "skin/SkinIndexMap.h"

namespace trq::skin {
namespace {

// A value beyond the 32-bit range becomes the nearest end of that range instead of wrapping.
std::int32_t Saturate(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// One axis: the window at `pos`, `size` long, in the work area [lo, lo + room); the row
// [rowStart, rowStart + rowSize) of the window must show when the window does not fit.
std::int64_t FitAxis(std::int64_t pos, std::int64_t size, std::int64_t lo, std::int64_t room,
                     std::int64_t rowStart, std::int64_t rowSize, bool rowEndFirst) {
    // The window fits, so the clamp keeps all of it inside: lo 0, room 1000, size 800 and pos 300
    // give 200.
    if (size <= room) return std::clamp(pos, lo, lo + room - size);
    if (rowSize <= room) {
        // Only the row fits, so the row is clamped into the area instead: lo 0, room 500, rowStart
        // 0, rowSize 400 and pos 300 give clamp(300, 0, 100) = 100.
        return std::clamp(pos, lo - rowStart, lo + room - rowStart - rowSize);
    }
    // Even the row is too big. The x axis aligns the row's end with the area's end so the buttons
    // show; the y axis aligns the row's start with the area's top.
    return rowEndFirst ? lo + room - rowStart - rowSize : lo - rowStart;
}

}  // namespace

SkinRect TitleRow(const SkinLayout& main) {
    // Starting from 0, a layout with neither item gives an empty row at the origin.
    std::int64_t right = 0;
    std::int64_t bottom = 0;
    for (const int item : {mainitem::kMinimise, mainitem::kClose}) {
        // An index beyond the layout's areas is skipped.
        if (static_cast<std::size_t>(item) >= main.areas.size()) continue;
        const SkinRect& a = main.areas[static_cast<std::size_t>(item)];
        right = std::max(right, std::int64_t{a.x} + a.width);
        bottom = std::max(bottom, std::int64_t{a.y} + a.height);
    }
    return {0, 0, Saturate(right), Saturate(bottom)};
}

SkinPoint FitWindow(const SkinRect& window, const SkinRect& workArea, const SkinRect& titleRow) {
    const std::int64_t x = FitAxis(window.x, window.width, workArea.x, workArea.width, titleRow.x,
                                   titleRow.width, true);
    const std::int64_t y = FitAxis(window.y, window.height, workArea.y, workArea.height, titleRow.y,
                                   titleRow.height, false);
    return {Saturate(x), Saturate(y)};
}

SkinPoint CentreWindow(std::int32_t width, std::int32_t height, const SkinRect& workArea,
                       const SkinRect& titleRow) {
    // Division truncates toward zero, and a window larger than the area gets a negative offset,
    // which FitWindow then corrects.
    const std::int64_t x = std::int64_t{workArea.x} + (std::int64_t{workArea.width} - width) / 2;
    const std::int64_t y = std::int64_t{workArea.y} + (std::int64_t{workArea.height} - height) / 2;
    return FitWindow({Saturate(x), Saturate(y), width, height}, workArea, titleRow);
}

}  // namespace trq::skin
