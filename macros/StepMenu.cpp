/*
 * Maps the step list's context-menu ids to commands and builds that menu's entry tree in either
 * language from a single id table. Each row of kIds holds one command with its English and its
 * Chinese id. StepCommandOf searches both columns, so an id from either language yields the same
 * command, while StepMenuEntries picks one column when it builds. InsertGroup builds one insert
 * submenu from six consecutive rows, laid out as the three buttons in down-then-up pairs.
 */
#include "macros/StepMenu.h"

#include <array>

#include "macros/MacroRecord.h"

namespace trq::macros {
namespace {

// One command together with the id it carries in each language's menu.
struct IdRow {
    std::int32_t english;
    std::int32_t chinese;
    StepCommand command;
};

// In menu order: insert before (left, right, middle; down then up), insert after, modify,
// delete.
constexpr std::array<IdRow, 14> kIds{{
    {32802, 32817, {StepCommandKind::InsertBefore, kCodeLeftButton, kActionDown}},
    {32803, 32818, {StepCommandKind::InsertBefore, kCodeLeftButton, kActionUp}},
    {32804, 32820, {StepCommandKind::InsertBefore, kCodeRightButton, kActionDown}},
    {32805, 32821, {StepCommandKind::InsertBefore, kCodeRightButton, kActionUp}},
    {32806, 32823, {StepCommandKind::InsertBefore, kCodeMiddleButton, kActionDown}},
    {32807, 32824, {StepCommandKind::InsertBefore, kCodeMiddleButton, kActionUp}},
    {32809, 32829, {StepCommandKind::InsertAfter, kCodeLeftButton, kActionDown}},
    {32810, 32830, {StepCommandKind::InsertAfter, kCodeLeftButton, kActionUp}},
    {32811, 32831, {StepCommandKind::InsertAfter, kCodeRightButton, kActionDown}},
    {32812, 32832, {StepCommandKind::InsertAfter, kCodeRightButton, kActionUp}},
    {32813, 32833, {StepCommandKind::InsertAfter, kCodeMiddleButton, kActionDown}},
    {32814, 32834, {StepCommandKind::InsertAfter, kCodeMiddleButton, kActionUp}},
    {32780, 32835, {StepCommandKind::ModifyDelay, 0, 0}},
    {32781, 32836, {StepCommandKind::Delete, 0, 0}},
}};

// The visible texts of one insert submenu: its title, the three button names, each button's down
// text, and the single up text all buttons share.
struct Texts {
    const char* insertGroup;
    const char* button[3];
    const char* down[3];
    const char* up;
};

// The resources' texts differ between the two groups in their trailing blanks.
constexpr Texts kEnglishBefore{
    "Add Forward", {"Left Button", "Right Button", "Mid Button"}, {"Down ", "Down", "Down"}, "Up"};
constexpr Texts kEnglishAfter{
    "Add Backward", {"Left Button", "Right Button", "Mid Button"}, {"Down ", "Down", "Down"}, "Up"};
constexpr Texts kChineseBefore{
    "项前插入    ", {"左键    ", "右键", "中键"}, {"向下    ", "向下    ", "向下    "}, "向上"};
constexpr Texts kChineseAfter{
    "项后插入", {"左键   ", "右键   ", "中键   "}, {"向下  ", "向下   ", "向下   "}, "向上"};

// Rows firstRow to firstRow+5 must run left down, left up, right down, right up, middle down,
// middle up, in the same order as the button texts. firstRow 0 gives the insert-before rows and 6
// the insert-after rows; button 1 with firstRow 6, for example, takes rows 8 and 9.
StepMenuEntry InsertGroup(const Texts& texts, std::size_t firstRow, bool english) {
    // The group and each button entry carry kStepMenuSubmenuId, so they only open their children
    // and never act as commands.
    StepMenuEntry group{texts.insertGroup, kStepMenuSubmenuId};
    for (std::size_t button = 0; button < 3; ++button) {
        StepMenuEntry sub{texts.button[button], kStepMenuSubmenuId};
        const IdRow& down = kIds[firstRow + 2 * button];
        const IdRow& up = kIds[firstRow + 2 * button + 1];
        sub.children.push_back({texts.down[button], english ? down.english : down.chinese});
        sub.children.push_back({texts.up, english ? up.english : up.chinese});
        group.children.push_back(std::move(sub));
    }
    return group;
}

}  // namespace

std::optional<StepCommand> StepCommandOf(std::int32_t id) {
    for (const IdRow& row : kIds) {
        // Every id appears in exactly one row of one column, so the first match is the only one.
        if (row.english == id || row.chinese == id) return row.command;
    }
    // Ids outside the table, including the separator id 0 and the submenu id -1, give no command.
    return std::nullopt;
}

std::vector<StepMenuEntry> StepMenuEntries(base::Language language) {
    const bool english = language == base::Language::English;
    std::vector<StepMenuEntry> entries;
    entries.push_back(InsertGroup(english ? kEnglishBefore : kChineseBefore, 0, english));
    entries.push_back(InsertGroup(english ? kEnglishAfter : kChineseAfter, 6, english));
    // Rows 12 and 13 are the modify and delete rows, so reordering kIds would change these two
    // entries.
    entries.push_back(
        {english ? "Modify Delay" : "修改延迟", english ? kIds[12].english : kIds[12].chinese});
    entries.push_back({english ? "Delete" : "删除", english ? kIds[13].english : kIds[13].chinese});
    return entries;
}

}  // namespace trq::macros
