#pragma once

// The step list of a macro and the arithmetic of editing it: which lines a record shows, which
// step a right click names, and what inserting, deleting and retiming a step does to the
// record. The list widget only shows these lines and forwards clicks.
//
// Lines of a macro with n steps: line 2k is the key line of step k ("[↓]A", "[↑]L-KEY": a
// direction prefix and the key's name), line 2k + 1 (k < n - 1) the delay after step k
// ("    120ms"). The last step's delay is not shown.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "macros/MacroRecord.h"

namespace trq::macros {

// Inserting stops here ("Overflow!!!" beyond); the recorder has its own, lower limit.
inline constexpr int kMaxEditedSteps = 254;
inline constexpr std::string_view kOverflowMessage = "Overflow!!!";

std::string KeyLine(const MacroKey& key);      // UTF-8
std::string DelayLine(std::uint16_t delayMs);  // four blanks, the delay, "ms"

// The list's lines and the counts of down and up key lines among them.
struct StepLines {
    std::vector<std::string> lines;
    int pressCount = 0;
    int releaseCount = 0;
};

// Adds the lines of step `step` of `record`: the delay line of the step before (when there is
// one), then its key line; counts its direction.
void AppendStepLines(const MacroRecord& record, int step, StepLines& list);
// All lines of the record's used steps.
StepLines StepListLines(const MacroRecord& record);

// The line under a right click at `cursorY` (both in screen pixels): lines are `itemHeight`
// high, the list's top lies at `listTop` and it is scrolled down by `scrollLines` lines.
// Rounds toward zero, so a click a little above the list gives line 0; 0 for a height of 0.
int ContextLine(int itemHeight, int scrollLines, int listTop, int cursorY);
// Whether that click opens the menu: inside the list and on a line, or anywhere inside an
// empty list (so the first step can be added).
bool OpensContextMenu(bool insideList, int line, int lineCount);
// The step a line names: a key line and the delay line below it name the same step.
constexpr int StepOfLine(int line) {
    return line > 0 ? line / 2 : 0;
}
constexpr bool IsDelayLine(int line) {
    return line >= 0 && line % 2 == 1;
}

// Inserts (code, action, delay 30) at `position` (brought into 0..stepCount), moving the
// later steps up with their delays. False, changing nothing, when the record already holds
// kMaxEditedSteps steps.
bool InsertStep(MacroRecord& record, int position, std::uint8_t code, std::uint8_t action);
// Removes step `step` with its delay, moving the later ones down. A step the record does
// not hold changes nothing (false).
bool DeleteStep(MacroRecord& record, int step);

// The delay a typed delay line stands for: the text before the first "ms", read like atoi
// (no digits give 0), brought into 0..65535.
std::uint16_t ParseDelayText(std::string_view text);

}  // namespace trq::macros
