/*
 * Builds the status line's texts and finds its place in the window. NoteText words a just-done
 * action from its kind, profile number and file name. StateText joins the unsaved-edits warning
 * and the profile the mouse runs. StatusLineArea takes the line's rectangle from three items of
 * the main layout. Any language other than Chinese gets the English texts.
 */
#include "skin/StatusLine.h"

#include <algorithm>

#include "skin/SkinIndexMap.h"

namespace trq::skin {
namespace {

constexpr std::int32_t kLineGap = 2;
constexpr std::int32_t kLineHeight = 14;  // what the window keeps below the strip

// Only values 1 to 5 are named in the state line; any other applied value adds nothing to it.
bool IsUserProfile(std::int32_t profile) {
    return profile >= 1 && profile <= 5;
}

}  // namespace

std::string NoteText(const StatusNote& note, base::Language language) {
    const bool english = language != base::Language::Chinese;
    const std::string profile = std::to_string(note.profile);
    switch (note.action) {
        case DoneAction::None:
            return {};
        case DoneAction::Saved:
            return english ? "Profile " + profile + " saved" : "配置 " + profile + " 已保存";
        case DoneAction::Applied:
            return english ? "Profile " + profile + " applied to the mouse"
                           : "配置 " + profile + " 已应用到鼠标";
        case DoneAction::ProfileExported:
            return english ? "Profile exported to " + note.file : "配置已导出到 " + note.file;
        case DoneAction::MacrosExported:
            return english ? "Macros exported to " + note.file : "宏已导出到 " + note.file;
        case DoneAction::MacroSaved:
            return english ? "Macros saved" : "宏已保存";
    }
    // Reached only for a value outside the enumerators, such as a cast integer, which gives an
    // empty line.
    return {};
}

std::string StateText(bool unsaved, std::int32_t current, std::int32_t applied,
                      base::Language language) {
    const bool english = language != base::Language::Chinese;
    std::string line;
    if (unsaved) {
        line = english ? "Profile " + std::to_string(current) + ": changes not saved"
                       : "配置 " + std::to_string(current) + "：更改未保存";
    }
    if (IsUserProfile(applied) && applied != current) {
        // The separator goes in only when both parts are present: unsaved=true, current=2,
        // applied=3 gives "Profile 2: changes not saved  ·  the mouse runs profile 3".
        if (!line.empty()) line += "  ·  ";
        line += english ? "the mouse runs profile " + std::to_string(applied)
                        : "鼠标使用配置 " + std::to_string(applied);
        // With no unsaved part, the applied text starts the line, so its lower-case 't' is
        // capitalised: unsaved=false, current=2, applied=3 gives "The mouse runs profile 3".
        if (english && !unsaved) line[0] = 'T';
    }
    return line;
}

SkinRect StatusLineArea(const SkinLayout& main) {
    using namespace mainitem;
    // needed is one past the largest of the three indices, so an area list that lacks any of them
    // gives an empty rectangle.
    const auto needed = static_cast<std::size_t>(std::max({kSave, kHide, kProfileCaption}) + 1);
    if (main.areas.size() < needed) return {};
    const SkinRect& caption = main.areas[kProfileCaption];
    const SkinRect& cancel = main.areas[kHide];
    const SkinRect& save = main.areas[kSave];
    const std::int32_t left = caption.x;
    const std::int32_t right = cancel.x + cancel.width;
    // A caption that starts at or right of Cancel's end, or a Save button with no height, gives an
    // empty rectangle rather than a zero or negative width.
    if (right <= left || save.height <= 0) return {};
    // Caption at x 10, Cancel at x 200 with width 60, and Save's bottom at 300 give {10, 302, 250,
    // 14}.
    return {left, save.y + save.height + kLineGap, right - left, kLineHeight};
}

}  // namespace trq::skin
