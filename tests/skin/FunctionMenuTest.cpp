/*
 * Tests for the function-menu pop-ups and the left-button warning dialog. The choice tests run a
 * whole pick: the warning check on opening, a release on a menu row or on a group's sub-menu row,
 * and SetButtonFunction applied to the chosen code. They show when the left-button code (1) is
 * warned about and when it moves to another slot. Further tests pin down which codes each row and
 * group offers, the row geometry and hit testing, captions, hover painting, and where the menus
 * are placed on screen. A final test covers hover, result and painting in the warning dialog.
 */
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <set>
#include <utility>

#include "settings/DeviceSettings.h"
#include "skin/FunctionMenu.h"
#include "skin/LeftButtonWarning.h"
#include "tests/skin/GridSkin.h"

namespace trq::skin {
namespace {

using Buttons = std::array<std::int32_t, settings::kButtonCount>;
constexpr std::uint8_t N = kNoItem;

// Default settings for device 0, with the seven button functions replaced so each case controls
// exactly which slots hold code 1.
settings::DeviceSettings WithButtons(const Buttons& buttons) {
    settings::DeviceSettings s = settings::DefaultSettings(0);
    s.buttonFunction = buttons;
    return s;
}

// A whole choice as the pop-ups make it: the warning test on opening, a release on the
// function menu's row, and for a group row a release on the sub-menu's row.
struct ChoiceCase {
    const char* what;
    int slot;
    Buttons before;
    int menuRow;
    int subRow;  // 0: released on the function menu itself
    bool warned;
    std::optional<Buttons> after;  // nullopt: nothing chosen, the menu stays open
};

// In the first case slot 2 alone holds code 1 and picks code 3, so code 1 moves to slot 3. With no
// holder, slot 0 picks 2 and slot 1 takes code 1. Slot 6, the last, keeps code 1 whatever it
// picks. Group picks resolve through their sub-menu, for example row 9, sub-row 2 gives macro code
// 42.
TEST(FunctionMenuChoice, WarningAndResultingFunctionsPerSlotAndRow) {
    const ChoiceCase cases[] = {
        {"K2 alone holds the left button and picks code 3: K3 takes the left button",
         2,
         {2, 3, 1, 5, 4, 15, 16},
         3,
         0,
         true,
         Buttons{2, 3, 3, 1, 4, 15, 16}},
        {"K6 alone holds the left button: it keeps it whatever is picked",
         6,
         {2, 3, 4, 5, 4, 15, 1},
         8,
         4,
         true,
         Buttons{2, 3, 4, 5, 4, 15, 1}},
        {"no slot holds the left button: warned, and the next slot gets it",
         0,
         {2, 3, 4, 5, 4, 15, 16},
         2,
         0,
         true,
         Buttons{2, 1, 4, 5, 4, 15, 16}},
        {"another slot holds it: no warning, nothing moves",
         1,
         {1, 2, 3, 5, 4, 15, 16},
         7,
         6,
         false,
         Buttons{1, 16, 3, 5, 4, 15, 16}},
        {"picking the left button never moves anything",
         4,
         {1, 2, 3, 5, 4, 15, 16},
         1,
         0,
         false,
         Buttons{1, 2, 3, 5, 1, 15, 16}},
        {"K0 alone picks the left button again: warned, nothing else changes",
         0,
         {1, 2, 3, 5, 4, 15, 16},
         1,
         0,
         true,
         Buttons{1, 2, 3, 5, 4, 15, 16}},
        {"a user macro from the macro group",
         3,
         {1, 2, 3, 5, 4, 15, 16},
         9,
         2,
         false,
         Buttons{1, 2, 3, 42, 4, 15, 16}},
        {"a built-in macro from the last group",
         5,
         {1, 2, 3, 5, 4, 15, 16},
         10,
         8,
         false,
         Buttons{1, 2, 3, 5, 4, 38, 16}},
        {"a release on a group row chooses nothing",
         5,
         {1, 2, 3, 5, 4, 15, 16},
         8,
         0,
         false,
         std::nullopt},
    };
    for (const ChoiceCase& c : cases) {
        settings::DeviceSettings s = WithButtons(c.before);
        // The warning is checked on the settings before the pick, as it would be when the menu
        // opens. It is expected only when the slot is the sole holder of code 1, or when no slot
        // holds it.
        EXPECT_EQ(NeedsLeftButtonWarning(s, c.slot), c.warned) << c.what;
        const MenuChoice choice =
            c.subRow == 0 ? OnFunctionMenuRelease(static_cast<std::uint8_t>(c.menuRow))
                          : OnSubMenuRelease(c.menuRow, static_cast<std::uint8_t>(c.subRow));
        EXPECT_EQ(choice.chosen, c.after.has_value()) << c.what;
        if (!choice.chosen) continue;
        // The chosen code goes through SetButtonFunction rather than a direct write, so any move
        // of code 1 to another slot shows in the compared array.
        settings::SetButtonFunction(s, c.slot, choice.code);
        EXPECT_EQ(s.buttonFunction, *c.after) << c.what;
    }
}

// Rows 1..6 choose their own row number as the code. Rows 7..10 only open sub-menus, and rows 11,
// 12 and no row choose nothing.
TEST(FunctionMenuChoice, RowsChooseTheirCodesAndGroupRowsOnlyOpen) {
    for (int row = 1; row <= 6; ++row) {
        EXPECT_EQ(OnFunctionMenuRelease(static_cast<std::uint8_t>(row)), (MenuChoice{true, row}));
        EXPECT_FALSE(OpensSubMenu(row));
    }
    for (const int row : {7, 8, 9, 10, 11, 12, int{N}}) {
        EXPECT_FALSE(OnFunctionMenuRelease(static_cast<std::uint8_t>(row)).chosen) << row;
    }
    EXPECT_TRUE(OpensSubMenu(7) && OpensSubMenu(10));
    EXPECT_FALSE(OpensSubMenu(11));

    struct Group {
        int menuRow;
        int rows;
        std::int32_t firstCode;
    };
    // Each group's codes run consecutively from its first code: 11..16, 21..30, 41..52 and 31..38.
    // Row 9's count follows the macro count passed in, here 12. A row past the end yields code 0,
    // and a release below the last row chooses nothing.
    for (const Group g : {Group{7, 6, 11}, Group{8, 10, 21}, Group{9, 12, 41}, Group{10, 8, 31}}) {
        EXPECT_EQ(SubMenuRowCount(g.menuRow, 12), g.rows);
        EXPECT_EQ(SubMenuCode(g.menuRow, 1), g.firstCode);
        EXPECT_EQ(SubMenuCode(g.menuRow, g.rows), g.firstCode + g.rows - 1);
        EXPECT_EQ(SubMenuCode(g.menuRow, g.rows + 1), 0) << "past the group";
        EXPECT_EQ(OnSubMenuRelease(g.menuRow, static_cast<std::uint8_t>(g.rows)),
                  (MenuChoice{true, g.firstCode + g.rows - 1}));
        EXPECT_FALSE(OnSubMenuRelease(g.menuRow, N).chosen) << "the line below the last row";
    }
    EXPECT_EQ(SubMenuCode(7, 0), 0);
    EXPECT_EQ(SubMenuRowCount(6, 12), 0);
    // Codes 17, 39 and 40 lie in gaps between the group ranges, so no sub-menu row of any group
    // may produce them.
    for (const std::int32_t never : {17, 39, 40}) {
        for (int menuRow = 7; menuRow <= 10; ++menuRow) {
            for (int k = 1; k <= 12; ++k)
                EXPECT_NE(SubMenuCode(menuRow, k), never);
        }
    }
}

TEST(FunctionMenuChoice, EveryOfferedCodeReachesEverySlot) {
    // With twelve macros the menus offer exactly the codes of the function table that a
    // button can hold: not the captions 7..10, nor 17..20, 39 and 40.
    std::set<std::int32_t> offered;
    for (int row = 1; row <= 10; ++row) {
        const MenuChoice direct = OnFunctionMenuRelease(static_cast<std::uint8_t>(row));
        if (direct.chosen) offered.insert(direct.code);
        for (int k = 1; k <= SubMenuRowCount(row, 12); ++k) {
            offered.insert(OnSubMenuRelease(row, static_cast<std::uint8_t>(k)).code);
        }
    }
    std::set<std::int32_t> expected;
    for (const auto& [first, last] : {std::pair{1, 6}, {11, 16}, {21, 38}, {41, 52}}) {
        for (std::int32_t code = first; code <= last; ++code)
            expected.insert(code);
    }
    EXPECT_EQ(offered, expected);

    // All other slots hold code 1, so storing any offered code never needs to relocate the left
    // button, and the slot must keep exactly the code given.
    for (int slot = 0; slot < settings::kButtonCount; ++slot) {
        for (const std::int32_t code : offered) {
            settings::DeviceSettings s = WithButtons({1, 1, 1, 1, 1, 1, 1});
            settings::SetButtonFunction(s, slot, code);
            EXPECT_EQ(s.buttonFunction[static_cast<std::size_t>(slot)], code)
                << "slot " << slot << " code " << code;
        }
    }
}

TEST(FunctionMenuGeometry, RowHeightsShapesAndTheRowUnderThePointer) {
    const PopupRows menu = FunctionMenuRows(180, 405);
    EXPECT_EQ(menu, (PopupRows{180, 40, 10}));
    EXPECT_EQ(menu.Area(), (SkinRect{0, 0, 180, 401}));

    struct Hit {
        SkinPoint at;
        std::uint8_t row;
    };
    for (const Hit h : {Hit{{0, 0}, 1}, Hit{{179, 39}, 1}, Hit{{0, 40}, 2}, Hit{{90, 399}, 10},
                        Hit{{90, 400}, 11}, Hit{{90, 479}, 12}, Hit{{90, 480}, N},
                        Hit{{180, 10}, N}, Hit{{-1, 10}, N}, Hit{{10, -1}, N}}) {
        EXPECT_EQ(RowAt(h.at, menu, kFunctionMenuHoverRows), h.row) << h.at.x << "," << h.at.y;
    }

    // The sub-menu's one-pixel line below its last row is no row.
    const PopupRows sub = SubMenuRows(200, 337, 7, 0);
    // Row 7's group has 6 rows; 337 split over 12 rows gives 28-pixel rows, and the area is 6 * 28
    // + 1 = 169 high. So y 167 falls in row 6 and y 168, the extra line, in none.
    EXPECT_EQ(sub, (PopupRows{200, 28, 6}));
    EXPECT_EQ(sub.Area(), (SkinRect{0, 0, 200, 169}));
    EXPECT_EQ(RowAt({5, 167}, sub, sub.rows), 6);
    EXPECT_EQ(RowAt({5, 168}, sub, sub.rows), N);

    // A mask shorter than its rows gives rows of no height: nothing can be hovered.
    const PopupRows flat = FunctionMenuRows(180, 9);
    // A 9-pixel mask split over 10 rows gives rows 0 pixels high, so the area is just the
    // one-pixel line.
    EXPECT_EQ(flat.Area(), (SkinRect{0, 0, 180, 1}));
    EXPECT_EQ(RowAt({5, 0}, flat, 12), N);
}

// Row 9's group has as many rows as there are macros, capped at 12 and never below 0.
TEST(FunctionMenuGeometry, MacroGroupFollowsTheMacroCount) {
    // No macros: an empty sub-menu that cannot be clicked.
    const PopupRows none = SubMenuRows(200, 337, 9, 0);
    EXPECT_EQ(none.rows, 0);
    EXPECT_EQ(none.Area(), SkinRect{});
    EXPECT_EQ(RowAt({5, 0}, none, none.rows), N);
    // Twelve macros: the sub-menu starts three rows above the function menu's top.
    EXPECT_EQ(SubMenuRows(200, 337, 9, 12).rows, 12);
    EXPECT_EQ(SubMenuOffset(9, 28, 12), -3 * 28);
    EXPECT_EQ(SubMenuRowCount(9, 40), 12) << "never more rows than macros fit";
    EXPECT_EQ(SubMenuRowCount(9, -1), 0);

    // Each group's last row lies level with the row that opened it.
    for (int menuRow = 7; menuRow <= 10; ++menuRow) {
        for (const int macros : {1, 5, 12}) {
            const int rows = SubMenuRowCount(menuRow, macros);
            // The checks fit offset = (menuRow - rows) * rowHeight. Row 9 with 12 macros gives
            // (9-12) * 28 = -84, row 7 with its 6 rows gives 28, and row 10 with 8 rows gives 56.
            const std::int32_t lastRowTop = SubMenuOffset(menuRow, 28, macros) + (rows - 1) * 28;
            EXPECT_EQ(lastRowTop, (menuRow - 1) * 28) << menuRow << " with " << macros;
        }
    }
    EXPECT_EQ(SubMenuOffset(7, 28, 3), 28);
    EXPECT_EQ(SubMenuOffset(8, 28, 3), -56);
    EXPECT_EQ(SubMenuOffset(10, 28, 3), 56);
    // Row 3 opens no group, so it has no rows and its offset is 0.
    EXPECT_EQ(SubMenuOffset(3, 28, 3), 0);
}

// The menu and fixed-group captions come from the layouts' texts, f1..f10 for the menu rows and
// f11 onward by code for the groups. Row 9 instead lists the first macroCount user macro names.
TEST(FunctionMenuTexts, CaptionsGroupNamesAndMacroNames) {
    const SkinLayouts layouts = testing::GridSkin();
    const std::vector<std::string> menu = FunctionMenuTexts(layouts);
    ASSERT_EQ(menu.size(), 10u);
    EXPECT_EQ(menu.front(), "f1");
    EXPECT_EQ(menu.back(), "f10");

    std::array<std::string, macros::kUserMacroCapacity> names;
    names[0] = "Combo";
    names[1] = "宏 2";
    EXPECT_EQ(SubMenuTexts(9, layouts, names, 2), (std::vector<std::string>{"Combo", "宏 2"}));
    EXPECT_TRUE(SubMenuTexts(9, layouts, names, 0).empty());
    EXPECT_EQ(SubMenuTexts(7, layouts, names, 2),
              (std::vector<std::string>{"f11", "f12", "f13", "f14", "f15", "f16"}));
    EXPECT_EQ(SubMenuTexts(10, layouts, names, 2).back(), "f38");
    EXPECT_EQ(SubMenuTexts(8, layouts, names, 2).size(), 10u);
}

// Rows with an empty text draw nothing, so the unhovered menu paints only "a" and "c" at their row
// rectangles (row height times row index down).
TEST(FunctionMenuPaint, HoveredRowComesFromTheHoverOrPressedPictureWithARedText) {
    const PopupRows rows{100, 20, 3};
    const std::vector<std::string> texts{"a", "", "c"};
    PopupPointer pointer;
    EXPECT_EQ(
        PopupPaintOps(rows, texts, pointer),
        (std::vector<PaintOp>{TextOp{"a", {0, 0, 100, 20}, TextAlign::Centred, kTextColor},
                              TextOp{"c", {0, 40, 100, 20}, TextAlign::Centred, kTextColor}}));
    // Hovering row 3 puts a copy of the hover picture over that row's rectangle first, before the
    // texts. Only that row's text switches to the hovered colour.
    pointer.hover = 3;
    std::vector<PaintOp> ops = PopupPaintOps(rows, texts, pointer);
    ASSERT_EQ(ops.size(), 3u);
    EXPECT_EQ(ops[0], PaintOp(CopyOp{Picture::Over, {0, 40, 100, 20}}));
    EXPECT_EQ(std::get<TextOp>(ops[2]).color, kHoveredTextColor);
    // With the button held, the same row copies the pressed picture instead.
    pointer.pressed = true;
    EXPECT_EQ(PopupPaintOps(rows, texts, pointer)[0],
              PaintOp(CopyOp{Picture::Down, {0, 40, 100, 20}}));
}

TEST(FunctionMenuPlacement, BelowTheSlotAndInsideTheScreen) {
    SkinLayout main(kMainItems);
    main.areas[25 + 3] = {40, 100, 60, 20};
    // Slot 3's area is item 25 + 3. The menu opens at the window origin plus the slot's left edge
    // and bottom: 300+40 = 340, 200+100+20 = 320. A slot past the main layout's slots leaves the
    // origin unchanged.
    EXPECT_EQ(MenuPosition({300, 200}, main, 3), (SkinPoint{340, 320}));
    EXPECT_EQ(MenuPosition({300, 200}, main, 7), (SkinPoint{300, 200})) << "no such slot";

    const SkinRect screen{0, 0, 1024, 768};
    struct Case {
        SkinRect popup;
        SkinPoint at;
    };
    // A popup past the right or bottom edge is pulled back to 1024-180 = 844 and 768-281 = 487.
    // Negative coordinates clamp to 0, and a popup larger than the screen lands at 0, 0.
    for (const Case c :
         {Case{{100, 100, 180, 281}, {100, 100}}, Case{{900, 600, 180, 281}, {844, 487}},
          Case{{-20, -5, 180, 281}, {0, 0}}, Case{{10, 10, 2000, 900}, {0, 0}}}) {
        EXPECT_EQ(KeepOnScreen(c.popup, screen), c.at) << c.popup.x << "," << c.popup.y;
    }

    // The sub-menu opens right of the menu, or left of it where the right edge is near.
    EXPECT_EQ(PlaceSubMenu({100, 300, 180, 281}, 200, 169, 28, screen), (SkinPoint{280, 328}));
    // The sub-menu's y is the menu's top plus the offset, 300+28 = 328. Opening right would reach
    // 700+180+200 = 1080, past 1024, so it opens left at 700-200 = 500. In the next check, 20-84
    // is negative and clamps to 0.
    EXPECT_EQ(PlaceSubMenu({700, 300, 180, 281}, 200, 169, 28, screen), (SkinPoint{500, 328}));
    // Twelve macros near the top of the screen: moved down inside, not cut off.
    EXPECT_EQ(PlaceSubMenu({100, 20, 180, 281}, 200, 337, -84, screen), (SkinPoint{280, 0}));
}

// Answers 0 and 1 overlap at x 40..59, and the first area wins there. Right and bottom edges are
// exclusive, so x 90 misses Cancel. The message area is never hoverable. A release gives 1 for Go
// on, 2 for Cancel and nothing elsewhere.
TEST(LeftButtonWarning, HoverAndResultFollowTheReleasePosition) {
    SkinLayout warning(kWarningItems);
    warning.areas = {{10, 10, 50, 20}, {40, 10, 50, 20}, {0, 50, 200, 20}};  // 0 and 1 overlap
    warning.texts = {"Go on", "Cancel", "Message"};
    struct Case {
        SkinPoint at;
        std::uint8_t hover;
        std::optional<int> result;
    };
    for (const Case c : {Case{{10, 10}, kWarningGoOn, 1}, Case{{45, 15}, kWarningGoOn, 1},
                         Case{{60, 29}, kWarningCancel, 2}, Case{{89, 10}, kWarningCancel, 2},
                         Case{{90, 10}, N, std::nullopt}, Case{{100, 60}, N, std::nullopt},
                         Case{{5, 5}, N, std::nullopt}}) {
        const std::uint8_t hover = WarningHoverAt(c.at, warning);
        EXPECT_EQ(hover, c.hover) << c.at.x << "," << c.at.y;
        EXPECT_EQ(WarningReleaseResult(hover), c.result) << c.at.x << "," << c.at.y;
    }
    // A short layout file: no answer can be hovered, only the keyboard ends the dialog.
    EXPECT_EQ(WarningHoverAt({15, 15}, SkinLayout(kWarningItems)), N);
    // A layout with no areas, whether sized for the warning or empty, hovers nothing at any point.
    EXPECT_EQ(WarningHoverAt({15, 15}, SkinLayout()), N);

    // With Cancel hovered, a hover-picture copy over its area comes first, followed by the three
    // texts. Without a hover only the three texts are painted.
    const std::vector<PaintOp> ops = WarningPaintOps(warning, kWarningCancel);
    ASSERT_EQ(ops.size(), 4u);
    EXPECT_EQ(ops[0], PaintOp(CopyOp{Picture::Over, {40, 10, 50, 20}}));
    for (std::size_t i = 1; i < ops.size(); ++i) {
        EXPECT_EQ(std::get<TextOp>(ops[i]).color, kHoveredTextColor) << "every text is red";
    }
    EXPECT_EQ(WarningPaintOps(warning, N).size(), 3u);
}

}  // namespace
}  // namespace trq::skin
