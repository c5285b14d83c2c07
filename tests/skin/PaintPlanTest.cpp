/*
 * Checks BuildPaintPlan, TextOrigin and SetMacroState against the grid test skin. Most tests build
 * a baseline state with StateOn, change only the fields under test, and build a plan from GridSkin
 * layouts. They then compare the plan's drawing lines from Drawings, its text operations from
 * Texts, or its raw FillOp and CopyOp entries. A drawing line names a picture and a cell, such as
 * "Over m0" or "Fill m66 L0", so the order of an expected list is the paint order the plan must
 * keep. StripOf and MarksOf pick out the common strip and the mark fills of one colour for the
 * tests that need them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>

#include "macros/MacroRecord.h"
#include "skin/PaintPlan.h"
#include "tests/skin/GridSkin.h"

namespace trq::skin {
namespace {

using testing::Drawings;
using testing::GridSkin;
using testing::TextIn;
using testing::Texts;
using Lines = std::vector<std::string>;

// Baseline shared by the PaintPlan tests: the given page, settings from DefaultSettings(0),
// profile 1 shown, English and no main item hovered. Each case starts again from here, so one
// case's changes cannot leak into the next.
PaintState StateOn(Page page) {
    PaintState s;
    s.page = page;
    s.settings = settings::DefaultSettings(0);
    s.currentProfile = 1;
    s.language = base::Language::English;
    // With kNoItem here a Main plan starts with its overlays rather than a hovered item, as
    // HoveredItemOfThePage expects.
    s.mainHover = kNoItem;
    return s;
}

// Looks only for presence anywhere in the plan, not position, so the overlay cases stay
// independent of paint order.
bool Has(const Lines& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Drawings of main items 0..19 only: on the Advanced and Color pages with nothing of the
// page hovered, that is exactly the common strip.
Lines StripOf(const PaintPlan& plan) {
    Lines strip;
    for (const std::string& line : Drawings(plan)) {
        const auto space = line.find(' ');
        // The character after the space is the page prefix and the rest the item index. std::stoi
        // stops at the next space, so "Fill m66 L0" parses as 66 and is dropped, while "Down m17"
        // is kept and "Over a4" fails the prefix test.
        if (line[space + 1] == 'm' && std::stoi(line.substr(space + 2)) < 20) {
            strip.push_back(line);
        }
    }
    return strip;
}

// Expected order: the hovered item, the DPI level selector, then for each of the four levels its
// filled bar segments followed by its enable box, then the wheel option, and last the strip. The
// strip is profile 1 pressed (m4), the Main tab (m9) and the Chinese language button (m17); m0
// appears twice because the hovered item is also a strip item.
TEST(PaintPlan, DrawsTheMainPageInOrder) {
    PaintState s = StateOn(Page::Main);
    s.mainHover = 0;  // as at start, before the pointer moves
    s.language = base::Language::Chinese;
    // Level 0 has value 0 and so fills one segment, and level 1 has value 1 and fills two, as the
    // following test generalises.
    s.settings.dpiSet = {0, 1, 0, 0};
    const Lines want = {
        "Over m0",                                                 // hovered item
        "Down m54",                                                // level in use
        "Fill m66 L0", "Down m46",                                 // level 0: one segment
        "Fill m78 L1", "Fill m79 L1", "Down m47",                  // level 1: two
        "Fill m90 L2", "Down m48",    "Fill m102 L3", "Down m49",  //
        "Down m41",                                                // wheel option 0
        "Over m0",     "Down m4",     "Down m9",      "Down m17",  // strip
    };
    EXPECT_EQ(Drawings(BuildPaintPlan(s, GridSkin())), want);
}

// Level 0 fills dpiSet+1 segments capped at 12. So 0 gives 1, 5 gives 6, 11 gives 12, and both 12
// and 255 stay at 12 instead of running past the bar.
TEST(PaintPlan, FillsOneBarSegmentMoreThanTheValueIndex) {
    struct Case {
        std::uint8_t dpiSet;
        int segments;
    };
    for (const Case c : {Case{0, 1}, Case{5, 6}, Case{11, 12}, Case{12, 12}, Case{255, 12}}) {
        PaintState s = StateOn(Page::Main);
        s.settings.dpiSet = {c.dpiSet, 0, 0, 0};
        const Lines lines = Drawings(BuildPaintPlan(s, GridSkin()));
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& l) { return l.ends_with(" L0"); }),
                  c.segments)
            << "dpiSet " << int{c.dpiSet};
    }
}

// A fill sits one pixel in from its segment's left, top and right edges but reaches its bottom. So
// {100,50,20,10} becomes {101,51,18,9}. With dpiSet 1 two segments are due, but the 2-pixel-wide
// one has no room inside, so only one fill of that colour remains.
TEST(PaintPlan, BarFillLeavesTheSegmentsFrame) {
    SkinLayouts layouts = GridSkin();
    layouts.main.areas[66] = {100, 50, 20, 10};
    layouts.main.areas[67] = {130, 50, 2, 10};  // nothing left inside: no fill
    PaintState s = StateOn(Page::Main);
    s.settings.dpiSet = {1, 0, 0, 0};
    std::vector<FillOp> level0;
    for (const PaintOp& op : BuildPaintPlan(s, layouts).ops) {
        // Filtering by the level-0 colour ignores the fills of the other three levels, which also
        // get one segment each.
        if (const auto* fill = std::get_if<FillOp>(&op); fill && fill->color == kDpiBarColors[0]) {
            level0.push_back(*fill);
        }
    }
    ASSERT_EQ(level0.size(), 1u);
    EXPECT_EQ(level0[0].area, (SkinRect{101, 51, 18, 9}));
}

// Each case changes one setting and checks which overlay drawings appear and which must not. The
// cases show that only enable flags equal to 1 draw a box, and that a level above 3 or below 0
// selects the last or first selector. They also show that any nonzero wheel status draws option 1,
// and that hovering a slot also lights its hint while hovering other items lights none.
TEST(PaintPlan, MainOverlaysFollowTheSettings) {
    struct Case {
        const char* what;
        void (*change)(PaintState&);
        Lines present;
        Lines absent;
    };
    const Case cases[] = {
        {"enable box only when the flag is exactly 1",
         [](PaintState& s) {
             // Entries 0 and 2 both leave their box out, so boxes m46 and m48 must be absent while
             // m47 and m49 are drawn.
             s.settings.dpiSetEnabled = {0, 1, 2, 1};
         },
         {"Down m47", "Down m49"},
         {"Down m46", "Down m48"}},
        {"level in use above 3 lights the last selector",
         [](PaintState& s) { s.settings.dpiLevel = 9; },
         {"Down m57"},
         {"Down m54"}},
        {"negative level lights the first selector",
         [](PaintState& s) { s.settings.dpiLevel = -4; },
         {"Down m54"},
         {}},
        {"wheel option 1",
         [](PaintState& s) { s.settings.wheelStatus = 1; },
         {"Down m42"},
         {"Down m41"}},
        {"any nonzero wheel option shows 1",
         [](PaintState& s) { s.settings.wheelStatus = 7; },
         {"Down m42"},
         {"Down m41"}},
        {"hovered slot lights its hint",
         [](PaintState& s) { s.mainHover = 27; },
         {"Over m27", "Over m117"},
         {}},
        {"hovered non-slot lights no hint",
         [](PaintState& s) { s.mainHover = 32; },
         {"Over m32"},
         {"Over m115", "Over m116", "Over m122"}},
    };
    for (const Case& c : cases) {
        PaintState s = StateOn(Page::Main);
        c.change(s);
        const Lines lines = Drawings(BuildPaintPlan(s, GridSkin()));
        for (const std::string& line : c.present)
            EXPECT_TRUE(Has(lines, line)) << c.what << line;
        for (const std::string& line : c.absent)
            EXPECT_FALSE(Has(lines, line)) << c.what << line;
    }
}

// A plan starts with the hovered item of the current page only, drawn Over, or Down while the left
// button is held. Hovers recorded for other pages are ignored, and with nothing hovered the first
// drawing is the first overlay.
TEST(PaintPlan, HoveredItemOfThePage) {
    struct Case {
        const char* what;
        Page page;
        std::uint8_t mainHover, advancedHover, colorHover;
        bool held;
        std::string first;  // first drawing of the plan
    };
    const Case cases[] = {
        {"main item hovered", Page::Main, 60, kNoItem, kNoItem, false, "Over m60"},
        {"main item held", Page::Main, 60, kNoItem, kNoItem, true, "Down m60"},
        {"nothing hovered starts with the overlays", Page::Main, kNoItem, kNoItem, kNoItem, true,
         "Down m54"},
        {"the Main page ignores the other hovers", Page::Main, kNoItem, 5, 2, false, "Down m54"},
        {"advanced item hovered", Page::Advanced, kNoItem, 30, kNoItem, false, "Over a30"},
        {"advanced item held", Page::Advanced, kNoItem, 5, kNoItem, true, "Down a5"},
        {"slider track held shows no pressed track", Page::Advanced, kNoItem, 30, kNoItem, true,
         "Down a12"},
        {"colour item held", Page::Color, 3, kNoItem, 2, true, "Down c2"},
    };
    for (const Case& c : cases) {
        PaintState s = StateOn(c.page);
        s.mainHover = c.mainHover;
        s.advancedHover = c.advancedHover;
        s.colorHover = c.colorHover;
        s.leftButtonHeld = c.held;
        // Fire time 0 gives the slider a zero-width fill that is left out. That way, when the
        // slider track a30 is held, the plan starts with a12 rather than with a pressed track.
        s.settings.fireTime = 0;
        const Lines lines = Drawings(BuildPaintPlan(s, GridSkin()));
        ASSERT_FALSE(lines.empty()) << c.what;
        EXPECT_EQ(lines.front(), c.first) << c.what;
    }
}

// The strip draws the shown profile's button pressed at m(3+profile) for profiles 1 to 5, so 3
// gives m6 and 5 gives m8. Next, a hovered strip item is drawn Over, or Down when held, then the
// page tab pressed, then the language button (m17 Chinese, m18 English). An item takes the first
// rule that fits: the pressed profile button stays Down under the pointer, while a hovered tab
// shows Over. Profiles 0, -3 and 6 draw no profile button.
TEST(PaintPlan, CommonStripFirstRuleWins) {
    struct Case {
        const char* what;
        Page page;
        int profile;
        std::uint8_t language;
        std::uint8_t mainHover;
        bool held;
        Lines want;
    };
    const Case cases[] = {
        {"profile, tab, Chinese",
         Page::Advanced,
         3,
         0,
         kNoItem,
         false,
         {"Down m6", "Down m10", "Down m17"}},
        {"English", Page::Advanced, 3, 1, kNoItem, false, {"Down m6", "Down m10", "Down m18"}},
        {"hovered tab is drawn hovered",
         Page::Advanced,
         3,
         0,
         10,
         false,
         {"Down m6", "Over m10", "Down m17"}},
        {"hovered tab held is drawn pressed",
         Page::Advanced,
         3,
         0,
         10,
         true,
         {"Down m6", "Down m10", "Down m17"}},
        {"the profile's own button stays pressed under the pointer",
         Page::Advanced,
         3,
         0,
         6,
         false,
         {"Down m6", "Down m10", "Down m17"}},
        {"hovered strip item",
         Page::Advanced,
         3,
         0,
         12,
         false,
         {"Down m6", "Down m10", "Over m12", "Down m17"}},
        {"Color page tab", Page::Color, 5, 1, kNoItem, false, {"Down m8", "Down m11", "Down m18"}},
        {"no profile lights no Apply", Page::Color, 0, 1, kNoItem, false, {"Down m11", "Down m18"}},
        {"a stray profile lights nothing",
         Page::Color,
         -3,
         1,
         kNoItem,
         false,
         {"Down m11", "Down m18"}},
        {"profile 6 lights nothing", Page::Color, 6, 1, kNoItem, false, {"Down m11", "Down m18"}},
    };
    for (const Case& c : cases) {
        PaintState s = StateOn(c.page);
        s.currentProfile = c.profile;
        // Stored 0 gives Chinese and 1 English, as the language button drawn in each case shows.
        s.language = base::LanguageFromStored(c.language);
        s.mainHover = c.mainHover;
        s.leftButtonHeld = c.held;
        EXPECT_EQ(StripOf(BuildPaintPlan(s, GridSkin())), c.want) << c.what;
    }
}

// The fills of one colour, as the cells whose top-right corner they sit in.
Lines MarksOf(const PaintPlan& plan, SkinColor color) {
    Lines marks;
    for (const PaintOp& op : plan.ops) {
        const auto* fill = std::get_if<FillOp>(&op);
        if (fill == nullptr || !(fill->color == color)) continue;
        // Adding the 4-pixel inset back to the fill's right side gives the cell's right edge, and
        // the fill top minus 4 gives the cell top. Stepping 8 pixels left of that edge lands
        // inside the cell, whose name CellName returns.
        const std::int32_t right = fill->area.x + fill->area.width + 4;  // the inset
        marks.push_back(testing::CellName(right - 8, fill->area.y - 4));
    }
    return marks;
}

// On each of the three pages, applied profile n puts a kAppliedMarkColor mark in the cell of its
// profile button m(3+n), so 4 marks m7. This happens only for 1 to 5; 0 and 6 mark nothing.
// Unsaved edits add one kUnsavedMarkColor mark on m0, whatever the applied number.
TEST(PaintPlan, MarksTheAppliedProfileAndUnsavedEditsOnEveryPage) {
    struct Case {
        const char* what;
        std::int32_t applied;
        bool unsaved;
        Lines applyMarks;
        Lines unsavedMarks;
    };
    const Case cases[] = {
        {"the mouse runs the shown profile", 1, false, {"m4"}, {}},
        {"the mouse runs profile 4", 4, false, {"m7"}, {}},
        {"edits not saved", 5, true, {"m8"}, {"m0"}},
        {"nothing applied yet", 0, false, {}, {}},
        {"a stray applied number marks nothing", 6, true, {}, {"m0"}},
    };
    for (const Page page : {Page::Main, Page::Advanced, Page::Color}) {
        for (const Case& c : cases) {
            PaintState s = StateOn(page);
            s.appliedProfile = c.applied;
            s.unsavedEdits = c.unsaved;
            const PaintPlan plan = BuildPaintPlan(s, GridSkin());
            EXPECT_EQ(MarksOf(plan, kAppliedMarkColor), c.applyMarks) << c.what;
            EXPECT_EQ(MarksOf(plan, kUnsavedMarkColor), c.unsavedMarks) << c.what;
        }
    }
}

TEST(PaintPlan, StatusLineSaysTheNoteElseTheState) {
    const SkinLayouts layouts = GridSkin();
    const SkinRect line = StatusLineArea(layouts.main);
    // The status line is recognised by its area alone, taken from the main layout even though the
    // page under test is Color.
    const auto lineOf = [&](const PaintState& s) -> std::optional<TextOp> {
        for (const TextOp& t : Texts(BuildPaintPlan(s, layouts))) {
            if (t.area == line) return t;
        }
        return std::nullopt;
    };
    PaintState s = StateOn(Page::Color);
    s.currentProfile = 2;
    s.appliedProfile = 2;
    EXPECT_FALSE(lineOf(s)) << "nothing to say";

    // Unsaved edits take the unsaved colour and name both the shown profile and the applied one.
    s.unsavedEdits = true;
    s.appliedProfile = 4;
    std::optional<TextOp> shown = lineOf(s);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->text, "Profile 2: changes not saved  ·  the mouse runs profile 4");
    EXPECT_EQ(shown->color, kUnsavedMarkColor);

    // Without edits but with applied profile 4 differing from shown profile 2, only the applied
    // profile is reported, in plain text colour.
    s.unsavedEdits = false;
    s.language = base::Language::Chinese;
    shown = lineOf(s);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->text, "鼠标使用配置 4");
    EXPECT_EQ(shown->color, kTextColor);

    // A note takes precedence over the state text and is drawn in the applied-mark colour.
    s.note = {DoneAction::Saved, 2, ""};
    shown = lineOf(s);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->text, "配置 2 已保存");
    EXPECT_EQ(shown->color, kAppliedMarkColor);
}

// The Advanced overlays come before the strip, which ends the plan with profile 1 (m4), the
// Advanced tab (m10) and English (m18). Fire time 0 keeps the slider fill out of the list.
TEST(PaintPlan, DrawsTheAdvancedOverlaysInOrder) {
    PaintState s = StateOn(Page::Advanced);
    s.recording = true;
    s.settings.dpiSpeed = 12;  // past the last step
    s.settings.wheelSpeed = 0;
    s.settings.fireTime = 0;
    s.settings.macroMode2 = 1;
    s.currentMacro = 2;
    s.macroRepeatMode[2] = 1;
    const Lines want = {"Down a4", "Down a17", "Down a18", "Down a7",
                        "Down a6", "Down m4",  "Down m10", "Down m18"};
    EXPECT_EQ(Drawings(BuildPaintPlan(s, GridSkin())), want);
}

// The repeat overlay a6 follows macroRepeatMode[currentMacro] only. Entry 0 is 0 and all others
// are 1, so only current 1 draws it, and the out-of-range indices -1, 12 and 1000 draw nothing.
TEST(PaintPlan, RepeatModeOfTheCurrentMacroOnly) {
    for (int current : {0, 1, -1, 12, 1000}) {
        PaintState s = StateOn(Page::Advanced);
        s.macroRepeatMode = {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
        s.currentMacro = current;
        EXPECT_EQ(Has(Drawings(BuildPaintPlan(s, GridSkin())), "Down a6"), current == 1) << current;
    }
}

// The slider fill copies the Down picture over the track with width trackWidth*fireTime/300,
// truncated, after fireTime is clamped to 0..300. For example, 150 on 200 gives 100, and 299 gives
// 199 (59800/300 = 199.33). Fire time 1 gives 0, and zero widths emit no copy. With the widest
// track at 300 the full width must come back, although 300 times that width does not fit in 32
// bits.
TEST(PaintPlan, FireTimeSliderCoversItsShareOfTheTrack) {
    struct Case {
        std::int32_t fireTime;
        std::int32_t trackWidth;
        std::int32_t want;  // filled width, 0 for no copy
    };
    const Case cases[] = {
        {150, 200, 100},
        {0, 200, 0},
        {300, 200, 200},
        {299, 200, 199},
        {1, 200, 0},
        {1000, 200, 200},  // above the range: clamped
        {-20, 200, 0},
        {150, 0, 0},
        {150, -40, 0},
        {300, std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max()},
    };
    for (const Case& c : cases) {
        SkinLayouts layouts = GridSkin();
        // A track at a position no grid cell uses lets the loop pick out the slider copy by its x
        // and y alone.
        layouts.advanced.areas[30] = {1000, 150, c.trackWidth, 8};
        PaintState s = StateOn(Page::Advanced);
        s.settings.fireTime = c.fireTime;
        std::int32_t filled = 0;
        for (const PaintOp& op : BuildPaintPlan(s, layouts).ops) {
            const auto* copy = std::get_if<CopyOp>(&op);
            if (copy && copy->area.x == 1000 && copy->area.y == 150) {
                EXPECT_EQ(copy->from, Picture::Down);
                EXPECT_EQ(copy->area.height, 8);
                filled = copy->area.width;
            }
        }
        EXPECT_EQ(filled, c.want) << c.fireTime << " ms on " << c.trackWidth;
    }
}

// LED status 2 presses c2, and 9 presses c3. The preview at c11 is Gray whenever previewGray is
// set, whatever the colour. Otherwise colour 0 draws Blue, 1 nothing, 2 Over and 3 Down.
TEST(PaintPlan, ColorPageShowsTheLedModeAndPreview) {
    struct Case {
        std::uint8_t ledStatus;
        bool gray;
        std::uint8_t color;
        Lines want;
    };
    const Case cases[] = {
        {2, true, 3, {"Down c2", "Gray c11"}},
        {2, false, 0, {"Down c2", "Blue c11"}},
        {2, false, 1, {"Down c2"}},
        {2, false, 2, {"Down c2", "Over c11"}},
        {2, false, 3, {"Down c2", "Down c11"}},
        {9, false, 1, {"Down c3"}},
    };
    for (const Case& c : cases) {
        PaintState s = StateOn(Page::Color);
        s.settings.ledStatus = c.ledStatus;
        s.previewGray = c.gray;
        s.previewColor = c.color;
        Lines lines = Drawings(BuildPaintPlan(s, GridSkin()));
        // On the Color page the strip is three drawings (profile 1, Color tab, language), so
        // dropping them leaves only the page overlays.
        lines.resize(lines.size() - 3);  // the strip
        EXPECT_EQ(lines, c.want) << int{c.ledStatus} << c.gray << int{c.color};
    }
}

// Every cell of the page gets a text, in index order: Main has m0..m53, and the other pages have
// the strip m0..m19 followed by their own items. With nothing hovered all are in kTextColor and
// centred, except the Main slot cells on the top row from column 25 to 31, which are left-centred.
TEST(PaintPlan, DrawsEachPagesTexts) {
    struct Case {
        Page page;
        Lines cells;
    };
    auto range = [](char prefix, int from, int to) {
        Lines names;
        for (int i = from; i <= to; ++i)
            names.push_back(prefix + std::to_string(i));
        return names;
    };
    auto join = [](Lines a, const Lines& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const Case cases[] = {
        {Page::Main, range('m', 0, 53)},
        {Page::Advanced, join(range('m', 0, 19), range('a', 0, 51))},
        {Page::Color, join(range('m', 0, 19), range('c', 0, 12))},
    };
    for (const Case& c : cases) {
        Lines cells;
        for (const TextOp& t : Texts(BuildPaintPlan(StateOn(c.page), GridSkin()))) {
            cells.push_back(testing::CellName(t.area.x, t.area.y));
            const bool slot = c.page == Page::Main && t.area.y == 0 &&
                              t.area.x >= testing::kCell * 25 && t.area.x <= testing::kCell * 31;
            EXPECT_EQ(t.align, slot ? TextAlign::LeftCentred : TextAlign::Centred) << cells.back();
            EXPECT_EQ(t.color, kTextColor) << cells.back();
        }
        EXPECT_EQ(cells, c.cells) << static_cast<int>(c.page);
    }
}

// Slot m27 shows buttonFunction[2]: codes 1 to 40 appear as f<code>, and codes 41 to 52 show
// macroNames[code - 41], so 41 gives "Macro A" and 52 gives "Last". Codes 0, 53 and up, and
// negatives draw no label at all.
TEST(PaintPlan, ButtonSlotShowsTheFunctionOrMacroName) {
    struct Case {
        std::int32_t code;
        const char* want;  // nullptr: no label
    };
    const Case cases[] = {
        {1, "f1"},    {7, "f7"},     {40, "f40"},   {41, "Macro A"}, {52, "Last"},
        {0, nullptr}, {53, nullptr}, {54, nullptr}, {-1, nullptr},   {1000, nullptr},
    };
    for (const Case& c : cases) {
        PaintState s = StateOn(Page::Main);
        s.macroCount = 12;
        s.macroNames[0] = "Macro A";
        s.macroNames[11] = "Last";
        s.settings.buttonFunction[2] = c.code;
        const auto texts = Texts(BuildPaintPlan(s, GridSkin()));
        const TextOp* label = TextIn(texts, "m27");
        if (c.want == nullptr) {
            EXPECT_EQ(label, nullptr) << c.code;
        } else {
            ASSERT_NE(label, nullptr) << c.code;
            EXPECT_EQ(label->text, c.want);
            EXPECT_EQ(label->align, TextAlign::LeftCentred);
        }
    }
}

// A slot whose macro was deleted keeps its code; the name its old slot still holds is not
// shown over it, as that slot plays nothing.
TEST(PaintPlan, ButtonSlotPastTheMacrosInUseSaysItHasNone) {
    struct Case {
        base::Language language;
        std::int32_t code;
        const char* want;
    };
    const Case cases[] = {
        {base::Language::English, 42, "Second"},
        {base::Language::English, 43, "(no macro)"},
        {base::Language::Chinese, 43, "（无宏）"},
        {base::Language::English, 52, "(no macro)"},
    };
    for (const Case& c : cases) {
        PaintState s = StateOn(Page::Main);
        s.language = c.language;
        // With two macros in use, code 42 (index 1) shows "Second". Codes 43 and 52 fall past the
        // count and show the localised "(no macro)", even though index 2 still holds "Deleted".
        s.macroCount = 2;
        s.macroNames = {"First", "Second", "Deleted"};
        s.settings.buttonFunction[2] = c.code;
        const auto texts = Texts(BuildPaintPlan(s, GridSkin()));
        const TextOp* label = TextIn(texts, "m27");
        ASSERT_NE(label, nullptr) << c.code;
        EXPECT_EQ(label->text, c.want) << c.code;
    }
}

// Only the hovered Main slot and the hovered Advanced item turn kHoveredTextColor. Other Main
// items, strip items and Color texts keep the normal colour.
TEST(PaintPlan, HoveredTextTurnsRedOnlyWhereItMay) {
    struct Case {
        const char* what;
        Page page;
        std::uint8_t mainHover, advancedHover, colorHover;
        std::string red;  // the one red text, or empty
    };
    const Case cases[] = {
        {"hovered slot", Page::Main, 27, kNoItem, kNoItem, "m27"},
        {"other Main items stay white", Page::Main, 40, kNoItem, kNoItem, ""},
        {"strip items stay white", Page::Main, 3, kNoItem, kNoItem, ""},
        {"hovered advanced item", Page::Advanced, kNoItem, 33, kNoItem, "a33"},
        {"a strip item on the Advanced page stays white", Page::Advanced, 5, kNoItem, kNoItem, ""},
        {"colour texts stay white", Page::Color, kNoItem, kNoItem, 2, ""},
    };
    for (const Case& c : cases) {
        PaintState s = StateOn(c.page);
        s.mainHover = c.mainHover;
        s.advancedHover = c.advancedHover;
        s.colorHover = c.colorHover;
        std::string red;
        for (const TextOp& t : Texts(BuildPaintPlan(s, GridSkin()))) {
            // Cell names are concatenated, so two red texts would produce a longer string and fail
            // the comparison instead of passing unnoticed.
            if (t.color == kHoveredTextColor) red += testing::CellName(t.area.x, t.area.y);
        }
        EXPECT_EQ(red, c.red) << c.what;
    }
}

// The record button text follows the language and the recording flag, and stored language 2 reads
// as English. a33 shows the fire time with "ms", a43 and a44 show the press and release counts
// after their arrows, and a45 keeps its grid text.
TEST(PaintPlan, AdvancedPageShowsLiveValues) {
    struct Case {
        std::uint8_t language;
        bool recording;
        const char* record;
    };
    for (const Case& c : {Case{0, false, "录制"}, Case{0, true, "停止"}, Case{1, false, "Record"},
                          Case{1, true, "Stop"}, Case{2, true, "Stop"}}) {
        PaintState s = StateOn(Page::Advanced);
        s.language = base::LanguageFromStored(c.language);
        s.recording = c.recording;
        s.settings.fireTime = 150;
        s.pressCount = 3;
        s.releaseCount = 0;
        const auto texts = Texts(BuildPaintPlan(s, GridSkin()));
        ASSERT_NE(TextIn(texts, "a4"), nullptr);
        EXPECT_EQ(TextIn(texts, "a4")->text, c.record);
        EXPECT_EQ(TextIn(texts, "a33")->text, "150ms");
        EXPECT_EQ(TextIn(texts, "a43")->text, "[↓]3");
        EXPECT_EQ(TextIn(texts, "a44")->text, "[↑]0");
        EXPECT_EQ(TextIn(texts, "a45")->text, "a45");
    }
    PaintState s = StateOn(Page::Advanced);
    // 900 is clamped to 300 before it is shown, as on the slider.
    s.settings.fireTime = 900;
    const auto texts = Texts(BuildPaintPlan(s, GridSkin()));
    ASSERT_NE(TextIn(texts, "a33"), nullptr);
    EXPECT_EQ(TextIn(texts, "a33")->text, "300ms")
        << "the label shows the fire time the mouse is sent";
}

// c9 shows the DPI of appliedDpiCodes at dpiLevel clamped to 0..3, so level 7 reads the entry at
// index 3. Code 0 before any apply and code 8, which is not in the table, both show "200".
TEST(PaintPlan, ColorPageShowsTheAppliedDpiOfTheLevelInUse) {
    struct Case {
        std::array<std::uint8_t, 4> applied;
        std::int32_t level;
        const char* want;
    };
    const Case cases[] = {
        {{1, 9, 15, 4}, 0, "200"},  {{1, 9, 15, 4}, 1, "2000"},
        {{1, 9, 15, 4}, 2, "4800"}, {{1, 9, 15, 4}, 7, "800"},  // level clamped to 3
        {{0, 0, 0, 0}, 0, "200"},                               // before the first apply
        {{8, 8, 8, 8}, 0, "200"},                               // a code not in the table
        {{13, 0, 0, 0}, 0, "3200"},
    };
    for (const Case& c : cases) {
        PaintState s = StateOn(Page::Color);
        s.appliedDpiCodes = c.applied;
        s.settings.dpiLevel = c.level;
        s.settings.dpiSet = {0, 0, 0, 0};  // the edited value must not leak in
        const auto texts = Texts(BuildPaintPlan(s, GridSkin()));
        const TextOp* number = TextIn(texts, "c9");
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(number->text, c.want);
    }
}

// Stored 0 (Chinese) selects the Chinese font; 1 and 2 both select the English one.
TEST(PaintPlan, FontFollowsTheLanguage) {
    for (auto [language, font] : {std::pair{0, SkinFont::Chinese}, std::pair{1, SkinFont::English},
                                  std::pair{2, SkinFont::English}}) {
        PaintState s = StateOn(Page::Main);
        s.language = base::LanguageFromStored(language);
        EXPECT_EQ(BuildPaintPlan(s, GridSkin()).font, font) << language;
    }
}

// With layouts that have no areas, the plan is empty even with items hovered. With zero-sized
// areas and empty texts, only text operations may remain.
TEST(PaintPlan, SurvivesEmptyAndZeroSizedLayouts) {
    SkinLayouts empty;
    empty.main = empty.color = empty.advanced = SkinLayout{};
    const SkinLayouts zeroed;  // full size, every area (0, 0, 0, 0) and every text empty
    for (Page page : {Page::Main, Page::Advanced, Page::Color}) {
        PaintState s = StateOn(page);
        s.mainHover = 27;
        s.advancedHover = 30;
        s.colorHover = 200;  // past the end of any layout
        // Slot 2 is bound to a named macro, so its label is a live value that can survive empty
        // layout texts.
        s.settings.buttonFunction[2] = 41;
        s.macroNames[0] = "Macro A";
        EXPECT_TRUE(BuildPaintPlan(s, empty).ops.empty()) << static_cast<int>(page);
        for (const PaintOp& op : BuildPaintPlan(s, zeroed).ops) {
            // Only texts with live values remain; they have nothing to copy or fill.
            EXPECT_TRUE(std::holds_alternative<TextOp>(op)) << static_cast<int>(page);
        }
    }
}

// Centred text starts at x + (width - tw)/2 and y + (height - th)/2 with C++ truncation, so
// (11-4)/2 gives 3 and (10-15)/2 gives -2, not -3. Left-centred text takes x + 5 whatever the text
// width, and still centres vertically: 20 + (30-10)/2 gives 30. At the far edge, kMax-1 plus
// kMax/2 would overflow, and the result saturates to kMax.
TEST(TextOrigin, CentresWithTruncatingDivision) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    struct Case {
        const char* what;
        SkinRect area;
        TextAlign align;
        std::int32_t tw, th;
        SkinPoint want;
    };
    const Case cases[] = {
        {"centred", {10, 20, 100, 30}, TextAlign::Centred, 40, 10, {40, 30}},
        {"odd space rounds down", {0, 0, 11, 11}, TextAlign::Centred, 4, 4, {3, 3}},
        {"wider text rounds toward zero", {0, 0, 10, 10}, TextAlign::Centred, 15, 13, {-2, -1}},
        {"left keeps 5 pixels", {10, 20, 100, 30}, TextAlign::LeftCentred, 40, 10, {15, 30}},
        {"left ignores the width of the text",
         {10, 20, 4, 31},
         TextAlign::LeftCentred,
         400,
         10,
         {15, 30}},
        {"far edge saturates", {kMax - 1, 0, kMax, 0}, TextAlign::Centred, 0, 0, {kMax, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextOrigin(c.area, c.align, c.tw, c.th), c.want) << c.what;
    }
}

// SetMacroState copies the current macro, the count, the repeat modes and each record's name as
// UTF-8. Here the name bytes are read as little-endian 16-bit units: name[2] and name[3] form
// 0xD800, a high surrogate with no low half after it, which comes out as U+FFFD between A and B.
// Record 3 was never named and yields an empty string.
TEST(SetMacroState, CopiesNamesAsUtf8AndRepeatModes) {
    macros::UserMacroTable table;
    table.currentMacro = 2;
    table.macroCount = 3;
    macros::SetMacroName(table.records[0], u"宏1");
    macros::SetMacroName(table.records[1], u"\U0001F600x");
    table.records[2].name[0] = 'A';
    table.records[2].name[2] = 0x00;
    table.records[2].name[3] = 0xD8;  // a lone high surrogate straight from a file
    table.records[2].name[4] = 'B';
    table.records[2].repeatMode = 1;
    PaintState s;
    SetMacroState(s, table);
    EXPECT_EQ(s.currentMacro, 2);
    EXPECT_EQ(s.macroCount, 3);
    EXPECT_EQ(s.macroNames[0], "宏1");
    EXPECT_EQ(s.macroNames[1], "\U0001F600x");
    EXPECT_EQ(s.macroNames[2], "A\uFFFDB");
    EXPECT_EQ(s.macroNames[3], "");
    EXPECT_EQ(s.macroRepeatMode[2], 1);
    EXPECT_EQ(s.macroRepeatMode[0], 0);
}

}  // namespace
}  // namespace trq::skin
