/*
 * Tests for editing the steps of a macro record: turning steps into display lines, mapping a
 * right-click position to a line and a step, inserting and deleting steps, parsing a typed delay,
 * and the step context menu in both languages. The helpers MacroOf and StepsOf convert between a
 * flat list of code, action and delay triples and a MacroRecord, using only SetStepDelay and
 * StepDelay for delays. As a result, each expectation compares whole step lists instead of the
 * record's layout. Every test builds its own records, so no state is shared between them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "macros/StepList.h"
#include "macros/StepMenu.h"

namespace trq::macros {
namespace {

// One step as the tests write it. The delay is the wait that follows the key.
struct Step {
    std::uint8_t code;
    std::uint8_t action;
    std::uint16_t delay;
};

// Builds a record from EmptyMacro, so any slot past the listed steps keeps its empty value. Steps
// are written in order from slot 0. The count is set last and equals the number of steps given.
MacroRecord MacroOf(std::initializer_list<Step> steps) {
    MacroRecord r = EmptyMacro();
    int i = 0;
    for (const Step& s : steps) {
        r.keys[static_cast<std::size_t>(i)] = {s.code, s.action};
        SetStepDelay(r, i, s.delay);
        ++i;
    }
    r.stepCount = static_cast<std::uint8_t>(i);
    return r;
}

// Reads back only the first stepCount slots. An empty record therefore gives an empty vector,
// whatever the later slots hold.
std::vector<Step> StepsOf(const MacroRecord& r) {
    std::vector<Step> out;
    for (int i = 0; i < r.stepCount; ++i) {
        const MacroKey& k = r.keys[static_cast<std::size_t>(i)];
        out.push_back({k.code, k.action, StepDelay(r, i)});
    }
    return out;
}

// Needed so EXPECT_EQ can compare vectors of Step, and PrintTo makes a failing comparison print
// readable triples.
bool operator==(const Step& a, const Step& b) {
    return a.code == b.code && a.action == b.action && a.delay == b.delay;
}
void PrintTo(const Step& s, std::ostream* os) {
    *os << "{" << int{s.code} << "," << int{s.action} << "," << s.delay << "}";
}

constexpr std::uint8_t kA = 4;

TEST(StepList, LinesShowKeysWithDelaysBetweenThemButNotAfterTheLast) {
    // Two steps give three lines, a key line, a delay line and a key line, because no delay line
    // follows the last step. In general n steps give 2n−1 lines.
    const StepLines list = StepListLines(MacroOf({{kA, 1, 120}, {kA, 2, 30}}));
    EXPECT_EQ(list.lines, (std::vector<std::string>{"[↓]A", "    120ms", "[↑]A"}));
    EXPECT_EQ(list.pressCount, 1);
    EXPECT_EQ(list.releaseCount, 1);

    // Only down and up have a prefix and a count; the name table decides the rest.
    const StepLines odd = StepListLines(
        MacroOf({{kCodeLeftButton, 1, 0}, {kCodeMiddleButton, 7, 65535}, {53, 2, 1}}));
    // Action 7 has no arrow prefix and counts as neither a press nor a release. Code 53 has no
    // name in the table and prints as NON-AVAILABLE, yet it still takes the release arrow.
    EXPECT_EQ(odd.lines, (std::vector<std::string>{"[↓]L-KEY", "    0ms", "M-KEY", "    65535ms",
                                                   "[↑]NON-AVAILABLE"}));
    EXPECT_EQ(odd.pressCount, 1);
    EXPECT_EQ(odd.releaseCount, 1);

    // An empty record has no lines at all, not even a delay line.
    EXPECT_TRUE(StepListLines(EmptyMacro()).lines.empty());
}

TEST(StepList, RightClickLineArithmetic) {
    struct Case {
        int height, scroll, top, y, line;
    } cases[] = {
        {16, 0, 100, 100, 0},  // first pixel of the first line
        {16, 0, 100, 131, 1}, {16, 0, 100, 132, 2},
        {16, 3, 100, 100, 3},  // scrolled by three lines
        {16, 0, 100, 95, 0},   // a little above rounds toward zero
        {16, 0, 100, 80, -1}, {0, 5, 100, 900, 0},
    };
    for (const Case& c : cases) {
        // The expected values follow (y − top) / height + scroll with division that truncates
        // toward zero. For y = 131: 31 / 16 = 1, then + 0 = 1. For y = 95: −5 / 16 = 0. For y =
        // 80: −20 / 16 = −1. With height 0 the answer is 0 even though scroll is 5.
        EXPECT_EQ(ContextLine(c.height, c.scroll, c.top, c.y), c.line) << c.y;
    }
}

TEST(StepList, MenuOpensOnALineOrAnywhereInAnEmptyList) {
    // Arguments are a flag, the clicked line and the line count. The menu opens only with the flag
    // set, when the line is inside the list or when the list is empty.
    EXPECT_TRUE(OpensContextMenu(true, 2, 3));
    EXPECT_FALSE(OpensContextMenu(true, 3, 3));  // below the last line
    EXPECT_TRUE(OpensContextMenu(true, 7, 0));   // empty list: the first step can be added
    EXPECT_FALSE(OpensContextMenu(false, 0, 3));
    EXPECT_FALSE(OpensContextMenu(false, 0, 0));
    EXPECT_FALSE(OpensContextMenu(true, -1, 3));
    // A key line and the delay line below it name the same step.
    EXPECT_EQ(StepOfLine(4), 2);
    EXPECT_EQ(StepOfLine(5), 2);
    EXPECT_EQ(StepOfLine(-1), 0);
    EXPECT_TRUE(IsDelayLine(5));
    EXPECT_FALSE(IsDelayLine(4));
}

TEST(StepList, InsertPutsTheNewStepWithDelay30AndKeepsTheOneBefore) {
    const MacroRecord base = MacroOf({{kA, 1, 120}, {kA, 2, 40}});
    struct Case {
        int position;
        std::vector<Step> after;
    } cases[] = {
        {0, {{240, 1, 30}, {kA, 1, 120}, {kA, 2, 40}}},
        {1, {{kA, 1, 120}, {240, 1, 30}, {kA, 2, 40}}},
        {2, {{kA, 1, 120}, {kA, 2, 40}, {240, 1, 30}}},
        // Past the end or before the start: appended or put first, never leaving a hole.
        {9, {{kA, 1, 120}, {kA, 2, 40}, {240, 1, 30}}},
        {-3, {{240, 1, 30}, {kA, 1, 120}, {kA, 2, 40}}},
    };
    // Each case starts from a fresh copy of base. The inserted step always gets delay 30 and
    // action 1 (kActionDown). Its code is 240 (kCodeLeftButton). The position is clamped to the
    // range 0 to stepCount, so 9 appends and −3 puts the step first.
    for (const Case& c : cases) {
        MacroRecord r = base;
        ASSERT_TRUE(InsertStep(r, c.position, kCodeLeftButton, kActionDown));
        EXPECT_EQ(StepsOf(r), c.after) << c.position;
    }

    MacroRecord empty = EmptyMacro();
    // Insertion into an empty record at 0 gives one key line and no delay line, although the
    // step's delay is still stored as 30.
    ASSERT_TRUE(InsertStep(empty, 0, kCodeLeftButton, kActionDown));
    EXPECT_EQ(StepListLines(empty).lines, std::vector<std::string>{"[↓]L-KEY"});
    EXPECT_EQ(StepDelay(empty, 0), 30);
}

TEST(StepList, InsertIntoAFullMacroOverflowsAndChangesNothing) {
    MacroRecord r = EmptyMacro();
    for (int i = 0; i < kMaxEditedSteps; ++i)
        ASSERT_TRUE(InsertStep(r, i, kA, kActionDown)) << i;
    // kMaxEditedSteps inserts fill the record to 254 steps. One more insert must return false and
    // leave every byte of the record as it was.
    EXPECT_EQ(r.stepCount, 254);
    const MacroRecord full = r;
    EXPECT_FALSE(InsertStep(r, 0, kCodeLeftButton, kActionDown));
    EXPECT_EQ(r, full);

    // A record read from a file may claim 255 steps: still nothing past the last slot.
    r.stepCount = 255;
    // With stepCount set to 255, no free slot is left. Even a position far past the end is refused
    // without touching the record.
    const MacroRecord claimed = r;
    EXPECT_FALSE(InsertStep(r, 300, kCodeLeftButton, kActionDown));
    EXPECT_EQ(r, claimed);
}

TEST(StepList, DeleteTakesTheStepsOwnDelayWithIt) {
    const MacroRecord base = MacroOf({{kA, 1, 120}, {kA, 2, 40}, {240, 1, 50}});
    struct Case {
        int step;
        bool deleted;
        std::vector<Step> after;
    } cases[] = {
        {0, true, {{kA, 2, 40}, {240, 1, 50}}},
        {1, true, {{kA, 1, 120}, {240, 1, 50}}},
        {2, true, {{kA, 1, 120}, {kA, 2, 40}}},
        {3, false, {{kA, 1, 120}, {kA, 2, 40}, {240, 1, 50}}},
        {-1, false, {{kA, 1, 120}, {kA, 2, 40}, {240, 1, 50}}},
    };
    // Deleting a step removes its key together with its own delay, so the delays of the remaining
    // steps stay with them. A step index outside 0 to stepCount−1 returns false and changes
    // nothing.
    for (const Case& c : cases) {
        MacroRecord r = base;
        EXPECT_EQ(DeleteStep(r, c.step), c.deleted) << c.step;
        EXPECT_EQ(StepsOf(r), c.after) << c.step;
    }

    // Deleting the only step leaves a record that produces no lines. Deleting from an empty record
    // is refused and keeps the count at 0.
    MacroRecord only = MacroOf({{kA, 1, 0}});
    EXPECT_TRUE(DeleteStep(only, 0));
    EXPECT_TRUE(StepListLines(only).lines.empty());
    MacroRecord empty = EmptyMacro();
    EXPECT_FALSE(DeleteStep(empty, 0));
    EXPECT_EQ(empty.stepCount, 0);
}

TEST(StepList, TypedDelayIsReadBeforeMsAndClamped) {
    struct Case {
        const char* text;
        std::uint16_t delay;
    } cases[] = {
        {"    120ms", 120},     {"250ms", 250},     {"250", 250}, {"abc", 0},  {"", 0},
        {"  7 ms", 7},          {"12ms34", 12},     {"ms99", 0},  {"-5ms", 0}, {"70000ms", 65535},
        {"99999999999", 65535}, {"65535ms", 65535},
    };
    // The cases show the parsing rules. Leading spaces are skipped and digits are read until the
    // first non-digit, so "12ms34" gives 12. No leading digits, including a minus sign, gives 0.
    // Values above 65535 are clamped to 65535, even when they would overflow a 32-bit int.
    for (const Case& c : cases)
        EXPECT_EQ(ParseDelayText(c.text), c.delay) << c.text;
}

TEST(StepMenu, BothLanguagesCarryEveryCommandWithTheirOwnIds) {
    struct Leaf {
        std::string path;
        std::int32_t id;
    };
    const auto leaves = [](base::Language language) {
        std::vector<Leaf> out;
        // Walks the menu tree recursively. The lambda is passed to itself because a generic lambda
        // cannot name itself. Each leaf's path is its ancestors' texts joined with ">".
        const auto walk = [&out](const auto& self, const std::vector<StepMenuEntry>& entries,
                                 const std::string& prefix) -> void {
            for (const StepMenuEntry& e : entries) {
                if (e.children.empty()) {
                    out.push_back({prefix + e.text, e.id});
                } else {
                    // Only leaves carry command ids. An entry with children must carry
                    // kStepMenuSubmenuId.
                    EXPECT_EQ(e.id, kStepMenuSubmenuId);
                    self(self, e.children, prefix + e.text + ">");
                }
            }
        };
        walk(walk, StepMenuEntries(language), "");
        return out;
    };
    const std::vector<Leaf> english = leaves(base::Language::English);
    const std::vector<Leaf> chinese = leaves(base::Language::Chinese);
    ASSERT_EQ(english.size(), 14u);
    ASSERT_EQ(chinese.size(), 14u);
    // Paths are compared exactly, so the padding spaces inside entry texts are part of what is
    // checked.
    EXPECT_EQ(english[0].path, "Add Forward>Left Button>Down ");
    EXPECT_EQ(english[9].path, "Add Backward>Right Button>Up");
    EXPECT_EQ(chinese[0].path, "项前插入    >左键    >向下    ");
    EXPECT_EQ(chinese[8].path, "项后插入>右键   >向下   ");
    EXPECT_EQ(english[12].path, "Modify Delay");
    EXPECT_EQ(chinese[13].path, "删除");

    // The same place in both menus is the same command.
    for (std::size_t i = 0; i < english.size(); ++i) {
        // Leaves are matched by position. The two languages must use distinct ids for each
        // command, yet StepCommandOf must map both ids to the same command.
        EXPECT_NE(english[i].id, chinese[i].id) << i;
        EXPECT_EQ(StepCommandOf(english[i].id), StepCommandOf(chinese[i].id)) << english[i].path;
    }
    // These ids are pinned to specific commands. Ids that belong to no leaf, such as 0, give no
    // command.
    EXPECT_EQ(StepCommandOf(32813),
              (StepCommand{StepCommandKind::InsertAfter, kCodeMiddleButton, kActionDown}));
    EXPECT_EQ(StepCommandOf(32821),
              (StepCommand{StepCommandKind::InsertBefore, kCodeRightButton, kActionUp}));
    EXPECT_EQ(StepCommandOf(32780)->kind, StepCommandKind::ModifyDelay);
    EXPECT_EQ(StepCommandOf(32836)->kind, StepCommandKind::Delete);
    EXPECT_FALSE(StepCommandOf(32808).has_value());
    EXPECT_FALSE(StepCommandOf(0).has_value());
}

}  // namespace
}  // namespace trq::macros
