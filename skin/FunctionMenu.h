#pragma once

// The rules of a button slot's function menu and its sub-menu: which row lies under the
// pointer, how many rows a group has and where its sub-menu opens, what a release chooses,
// what each row shows and paints, and when the left-button warning comes first. The
// pop-up widgets only forward their events here.
//
// Function menu rows (counted from 1): rows 1..6 are the codes 1..6; rows 7..10 open a
// group in the sub-menu:
//   row 7  -> 6 rows, codes 11..16 (the mouse's own functions)
//   row 8  -> 10 rows, codes 21..30 (multimedia keys)
//   row 9  -> one row per user macro, codes 41.. (macro names)
//   row 10 -> 8 rows, codes 31..38 (built-in macros)
// Codes 17, 39 and 40 are not offered.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "macros/MacroTables.h"
#include "settings/DeviceSettings.h"
#include "skin/HitTest.h"
#include "skin/PaintPlan.h"
#include "skin/SkinLayout.h"

namespace trq::skin {

inline constexpr int kFirstChoiceRow = 1;  // rows 1..6 choose their own number
inline constexpr int kLastChoiceRow = 6;
inline constexpr int kFirstGroupRow = 7;  // rows 7..10 open a sub-menu
inline constexpr int kLastGroupRow = 10;
inline constexpr int kMacroGroupRow = 9;

// A pop-up's rows: all of width `width`, `rowHeight` high, stacked from the top.
struct PopupRows {
    std::int32_t width = 0;
    std::int32_t rowHeight = 0;
    int rows = 0;

    // The pop-up's shape: (0, 0, width, rows * rowHeight + 1), the line below the last row
    // included; empty without rows.
    SkinRect Area() const;
    friend bool operator==(const PopupRows&, const PopupRows&) = default;
};

// The function menu from its mask picture's size: ten rows of maskHeight / 10.
PopupRows FunctionMenuRows(std::int32_t maskWidth, std::int32_t maskHeight);
// The sub-menu that `menuRow` opens, from its mask picture's size: rows of maskHeight / 12,
// SubMenuRowCount of them.
PopupRows SubMenuRows(std::int32_t maskWidth, std::int32_t maskHeight, int menuRow, int macroCount);

// The first row i = 1..lastRow whose band (0, h(i-1), width, h) holds the point, else kNoItem.
// A row height of zero or less holds no point.
std::uint8_t RowAt(SkinPoint point, const PopupRows& rows, int lastRow);
// The function menu tests two rows past its ten (its pictures hold them; its shape does not).
inline constexpr int kFunctionMenuHoverRows = 12;

bool OpensSubMenu(int menuRow);
// Rows of the group that `menuRow` opens: 6, 10, the macro count (0..12) or 8; 0 for any
// other row.
int SubMenuRowCount(int menuRow, int macroCount);
// How far below the function menu's top the sub-menu opens, so that its last row lies level
// with the row that opened it when both have the same row height: h for row 7, -2h for row
// 8, (9 - macroCount)h for row 9, 2h for row 10; 0 for any other row.
std::int32_t SubMenuOffset(int menuRow, std::int32_t rowHeight, int macroCount);
// The code row `subRow` (from 1) of the group of `menuRow` chooses; 0 when there is none.
std::int32_t SubMenuCode(int menuRow, int subRow);

// A release on a pop-up: the code chosen (then the menu closes), or nothing (it stays open).
struct MenuChoice {
    bool chosen = false;
    std::int32_t code = 0;
    friend bool operator==(const MenuChoice&, const MenuChoice&) = default;
};
// Rows 1..6 choose their number; a group row, a row past the ten or none chooses nothing.
MenuChoice OnFunctionMenuRelease(std::uint8_t menuHover);
// Any row of the group chooses its code; the line below the last row (kNoItem) nothing.
MenuChoice OnSubMenuRelease(int menuRow, std::uint8_t subMenuHover);

// The pointer on one pop-up: the row under it and whether the left button is held there.
struct PopupPointer {
    std::uint8_t hover = kNoItem;
    bool pressed = false;
};
// The row under the pointer changed: true when the pop-up must repaint.
bool TrackRow(PopupPointer& pointer, std::uint8_t row);

// The texts of the rows, UTF-8. Function menu: the function names of codes 1..10 (7..10 are
// the group captions). Sub-menu: the names of the group's codes, or for the macro group the
// user macros' names, shown as they are.
std::vector<std::string> FunctionMenuTexts(const SkinLayouts& layouts);
std::vector<std::string> SubMenuTexts(
    int menuRow, const SkinLayouts& layouts,
    const std::array<std::string, macros::kUserMacroCapacity>& macroNames, int macroCount);

// One paint of a pop-up on its normal picture: the hovered row's band from the pressed
// picture while the button is held, else from the hover picture; then every row's text
// centred in its band, red on the hovered row and white elsewhere. Empty texts are left out.
std::vector<PaintOp> PopupPaintOps(const PopupRows& rows, const std::vector<std::string>& texts,
                                   const PopupPointer& pointer);

// Where the function menu and the warning open: just below the slot's area on the main
// window (`windowTopLeft` on the screen).
SkinPoint MenuPosition(SkinPoint windowTopLeft, const SkinLayout& main, int slot);

// The left-button warning comes first when no slot but `slot` holds the left-button
// function (also when none holds it at all).
bool NeedsLeftButtonWarning(const settings::DeviceSettings& settings, int slot);

// Where `popup` (on the screen) goes when moved as little as possible into `workArea`;
// larger than the work area, its top left corner stays inside.
SkinPoint KeepOnScreen(const SkinRect& popup, const SkinRect& workArea);
// The sub-menu, `width` x `height`, beside `menu` (on the screen) and `offset` below its top:
// on its right, or on its left when it would leave the work area's right edge; then kept
// on the screen.
SkinPoint PlaceSubMenu(const SkinRect& menu, std::int32_t width, std::int32_t height,
                       std::int32_t offset, const SkinRect& workArea);

}  // namespace trq::skin
