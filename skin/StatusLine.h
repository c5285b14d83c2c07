#pragma once

// The window's status line, under the common strip on every page: for a few seconds after
// an action, the word that it was done (no box to click away); otherwise what the strip's
// marks mean: the shown profile's edits not saved, and the profile the mouse runs when
// another one is shown. Empty when there is nothing to say.

#include <cstdint>
#include <string>

#include "base/Language.h"
#include "skin/SkinLayout.h"

namespace trq::skin {

enum class DoneAction : std::uint8_t {
    None,
    Saved,            // the profile was saved
    Applied,          // the profile was sent to the mouse
    ProfileExported,  // file: where
    MacrosExported,   // file: where
    MacroSaved,       // the macro page's Save
};

// An action just done, told for a moment.
struct StatusNote {
    DoneAction action = DoneAction::None;
    std::int32_t profile = 0;  // Saved, Applied
    std::string file;          // the exports: the file's name (UTF-8), without its folder

    friend bool operator==(const StatusNote&, const StatusNote&) = default;
};

// How long a note stays before the line shows the state again.
inline constexpr int kStatusNoteMs = 4000;

// The note's line in the language (UTF-8); empty for None.
std::string NoteText(const StatusNote& note, base::Language language);

// The state's line: `unsaved` - the shown profile `current` differs from what is saved;
// `applied` - the profile the mouse runs, said when it is a user profile other than
// `current`. Empty when neither applies.
std::string StateText(bool unsaved, std::int32_t current, std::int32_t applied,
                      base::Language language);

// Where the line goes: the width of the strip's bottom row (from the profiles' caption to
// Cancel), just under its Save button. Empty when the layout lacks those items.
SkinRect StatusLineArea(const SkinLayout& main);

}  // namespace trq::skin
