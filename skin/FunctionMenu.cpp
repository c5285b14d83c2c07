/*
 * Computes the geometry, hit rows, choices, texts and paint steps of the button function menu and
 * its sub-menus, without touching a window. A menu is a column of equal rows described by
 * PopupRows. RowAt turns a pointer into a 1-based row, the release functions turn that row into a
 * function code, and PopupPaintOps draws the rows from the texts built by FunctionMenuTexts or
 * SubMenuTexts. Rows kFirstGroupRow to kLastGroupRow open a sub-menu, which PlaceSubMenu and
 * KeepOnScreen hold inside the work area. Coordinate sums are done in 64 bits and saturated to 32.
 */
#include "skin/FunctionMenu.h"

#include <algorithm>
#include <limits>

#include "settings/FunctionTable.h"
#include "skin/SkinIndexMap.h"

namespace trq::skin {
namespace {

constexpr int kMouseFunctionRows = 6;
constexpr int kMultimediaRows = 10;
constexpr int kBuiltInMacroRows = 8;

// The macro group never lists more than kUserMacroCapacity rows, and a negative count lists none.
int ClampedMacroCount(int macroCount) {
    return std::clamp(macroCount, 0, macros::kUserMacroCapacity);
}

// The first code of the group `menuRow` opens, less one: row k of the group chooses base + k.
std::int32_t GroupCodeBase(int menuRow) {
    // Example: the third row of group 7 chooses 10 + 3 = 13, and the first row of group 9 chooses
    // kFirstUserMacroCode.
    switch (menuRow) {
        case 7:
            return 10;
        case 8:
            return 20;
        case 9:
            return settings::kFirstUserMacroCode - 1;
        case 10:
            return 30;
        default:
            return 0;
    }
}

// Clamps a 64-bit result into int32 instead of letting the cast wrap around.
std::int32_t Saturate(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// The start of a span `size` long moved as little as possible into [low, high).
std::int32_t Fit(std::int64_t start, std::int64_t size, std::int64_t low, std::int64_t high) {
    // Example: start 90 and size 30 within [0, 100) moves to 70. When the span is wider than the
    // range, the second step wins and it starts at low.
    if (start + size > high) start = high - size;
    if (start < low) start = low;
    return Saturate(start);
}

std::string FunctionName(const SkinLayouts& layouts, std::int32_t code) {
    // Codes are 1-based indexes into functionNames; an unknown code gives an empty text, which
    // PopupPaintOps skips.
    if (code < 1 || code > static_cast<std::int32_t>(layouts.functionNames.size())) return {};
    return layouts.functionNames[static_cast<std::size_t>(code - 1)];
}

}  // namespace

SkinRect PopupRows::Area() const {
    // One unit is added below the last row, so 10 rows of height 20 give a height of 201.
    if (rows <= 0 || width <= 0 || rowHeight < 0) return {};
    return {0, 0, width, Saturate(std::int64_t{rows} * rowHeight + 1)};
}

PopupRows FunctionMenuRows(std::int32_t maskWidth, std::int32_t maskHeight) {
    // Row height is the mask height divided by kFunctionMenuRows with integer division; negative
    // mask sizes count as 0.
    return {std::max(maskWidth, 0), std::max(maskHeight, 0) / kFunctionMenuRows, kLastGroupRow};
}

PopupRows SubMenuRows(std::int32_t maskWidth, std::int32_t maskHeight, int menuRow,
                      int macroCount) {
    return {std::max(maskWidth, 0), std::max(maskHeight, 0) / kSubMenuRows,
            SubMenuRowCount(menuRow, macroCount)};
}

std::uint8_t RowAt(SkinPoint point, const PopupRows& rows, int lastRow) {
    // Capping at 254 keeps every row number this can return within a byte.
    lastRow = std::min(lastRow, 254);
    for (int i = 1; i <= lastRow; ++i) {
        // Row i starts at (i - 1) * rowHeight, so with height 20 a point at y 45 falls in row 3.
        const SkinRect band{0, Saturate(std::int64_t{rows.rowHeight} * (i - 1)), rows.width,
                            rows.rowHeight};
        if (band.Contains(point.x, point.y)) return static_cast<std::uint8_t>(i);
    }
    return kNoItem;
}

bool OpensSubMenu(int menuRow) {
    return menuRow >= kFirstGroupRow && menuRow <= kLastGroupRow;
}

int SubMenuRowCount(int menuRow, int macroCount) {
    switch (menuRow) {
        case 7:
            return kMouseFunctionRows;
        case 8:
            return kMultimediaRows;
        case 9:
            return ClampedMacroCount(macroCount);
        case 10:
            return kBuiltInMacroRows;
        default:
            return 0;
    }
}

std::int32_t SubMenuOffset(int menuRow, std::int32_t rowHeight, int macroCount) {
    // The group's last row lands on row menuRow: top + (menuRow - rows) * h.
    if (!OpensSubMenu(menuRow)) return 0;
    // Example: group row 7 has 6 rows, so with rowHeight 20 the sub-menu starts 20 below the menu
    // top and its sixth row meets row 7. A macro group with more rows than its row number gives a
    // negative offset.
    return Saturate(std::int64_t{menuRow - SubMenuRowCount(menuRow, macroCount)} * rowHeight);
}

std::int32_t SubMenuCode(int menuRow, int subRow) {
    // The bound uses the full macro capacity rather than the current count; rows that open no
    // group have 0 rows and give code 0.
    if (subRow < 1 || subRow > SubMenuRowCount(menuRow, macros::kUserMacroCapacity)) return 0;
    return GroupCodeBase(menuRow) + subRow;
}

MenuChoice OnFunctionMenuRelease(std::uint8_t menuHover) {
    // The chosen code is the row number itself.
    if (menuHover < kFirstChoiceRow || menuHover > kLastChoiceRow) return {};
    return {true, menuHover};
}

MenuChoice OnSubMenuRelease(int menuRow, std::uint8_t subMenuHover) {
    if (subMenuHover == kNoItem) return {};
    const std::int32_t code = SubMenuCode(menuRow, subMenuHover);
    if (code == 0) return {};
    return {true, code};
}

bool TrackRow(PopupPointer& pointer, std::uint8_t row) {
    // Returns false for a move within the same row, so the caller can skip repainting it.
    if (pointer.hover == row) return false;
    pointer.hover = row;
    return true;
}

std::vector<std::string> FunctionMenuTexts(const SkinLayouts& layouts) {
    std::vector<std::string> texts;
    for (int row = 1; row <= kLastGroupRow; ++row)
        texts.push_back(FunctionName(layouts, row));
    return texts;
}

std::vector<std::string> SubMenuTexts(
    int menuRow, const SkinLayouts& layouts,
    const std::array<std::string, macros::kUserMacroCapacity>& macroNames, int macroCount) {
    std::vector<std::string> texts;
    const int rows = SubMenuRowCount(menuRow, macroCount);
    for (int k = 1; k <= rows; ++k) {
        // Macro rows show the user's macro names by position; the other groups show the name of
        // the code each row chooses.
        texts.push_back(menuRow == kMacroGroupRow ? macroNames[static_cast<std::size_t>(k - 1)]
                                                  : FunctionName(layouts, SubMenuCode(menuRow, k)));
    }
    return texts;
}

std::vector<PaintOp> PopupPaintOps(const PopupRows& rows, const std::vector<std::string>& texts,
                                   const PopupPointer& pointer) {
    std::vector<PaintOp> ops;
    const auto band = [&rows](int row) {
        return SkinRect{0, Saturate(std::int64_t{rows.rowHeight} * (row - 1)), rows.width,
                        rows.rowHeight};
    };
    // The highlight is added first so that the texts are drawn over it; while the button is
    // pressed it uses the Down picture.
    if (pointer.hover != kNoItem && rows.width > 0 && rows.rowHeight > 0) {
        ops.emplace_back(
            CopyOp{pointer.pressed ? Picture::Down : Picture::Over, band(pointer.hover)});
    }
    // Only rows that have both a band and a text are drawn.
    const int shown = std::min<int>(rows.rows, static_cast<int>(texts.size()));
    for (int row = 1; row <= shown; ++row) {
        const std::string& text = texts[static_cast<std::size_t>(row - 1)];
        if (text.empty()) continue;
        ops.emplace_back(TextOp{text, band(row), TextAlign::Centred,
                                row == pointer.hover ? kHoveredTextColor : kTextColor});
    }
    return ops;
}

SkinPoint MenuPosition(SkinPoint windowTopLeft, const SkinLayout& main, int slot) {
    const int item = mainitem::Slot(slot);
    // An invalid slot, or a layout without that slot's area, places the menu at the window's
    // top-left.
    if (slot < 0 || slot >= mainitem::kSlotCount ||
        static_cast<std::size_t>(item) >= main.areas.size()) {
        return windowTopLeft;
    }
    const SkinRect& area = main.areas[static_cast<std::size_t>(item)];
    // The menu opens at the slot area's left edge, just below its bottom edge, offset by
    // windowTopLeft.
    return {Saturate(std::int64_t{windowTopLeft.x} + area.x),
            Saturate(std::int64_t{windowTopLeft.y} + area.y + area.height)};
}

bool NeedsLeftButtonWarning(const settings::DeviceSettings& settings, int slot) {
    for (int i = 0; i < settings::kButtonCount; ++i) {
        // True when no button other than `slot` has function code 1, so a change to `slot` could
        // leave none with it.
        if (i != slot && settings.buttonFunction[static_cast<std::size_t>(i)] == 1) return false;
    }
    return true;
}

SkinPoint KeepOnScreen(const SkinRect& popup, const SkinRect& workArea) {
    const std::int64_t right = std::int64_t{workArea.x} + workArea.width;
    const std::int64_t bottom = std::int64_t{workArea.y} + workArea.height;
    return {Fit(popup.x, popup.width, workArea.x, right),
            Fit(popup.y, popup.height, workArea.y, bottom)};
}

SkinPoint PlaceSubMenu(const SkinRect& menu, std::int32_t width, std::int32_t height,
                       std::int32_t offset, const SkinRect& workArea) {
    std::int64_t x = std::int64_t{menu.x} + menu.width;
    // The sub-menu goes right of the menu and flips to its left when it would pass the work area's
    // right edge; KeepOnScreen then settles both axes.
    if (x + width > std::int64_t{workArea.x} + workArea.width) x = std::int64_t{menu.x} - width;
    const SkinRect wanted{Saturate(x), Saturate(std::int64_t{menu.y} + offset), width, height};
    return KeepOnScreen(wanted, workArea);
}

}  // namespace trq::skin
