/*
 * Builds the step list's text lines from a macro record, and edits the record's key and delay
 * arrays in place. StepListLines walks the used steps through AppendStepLines, which puts each
 * step's preceding delay line before its key line and counts the directions; KeyLine and DelayLine
 * each format one line. ContextLine and OpensContextMenu turn a right click into a line index and
 * a yes or no. The lines are a snapshot of strings, so after InsertStep, DeleteStep or a retiming
 * they have to be built again.
 */
#include "macros/StepList.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "base/IniFile.h"
#include "macros/KeyTables.h"

namespace trq::macros {

std::string KeyLine(const MacroKey& key) {
    std::string line;
    // An action that is neither down nor up gets no prefix, only the key's name.
    if (key.action == kActionDown) line = "[↓]";
    if (key.action == kActionUp) line = "[↑]";
    line += KeyName(key.code);
    return line;
}

std::string DelayLine(std::uint16_t delayMs) {
    return "    " + std::to_string(delayMs) + "ms";
}

void AppendStepLines(const MacroRecord& record, int step, StepLines& list) {
    // An index outside the slots adds nothing, so callers may pass any step.
    if (step < 0 || step >= kMaxSteps) return;
    const MacroKey& key = record.keys[static_cast<std::size_t>(step)];
    // The delay line above step k shows the delay stored for step k-1. With 3 steps the lines are
    // key0, delay0, key1, delay1, key2, so the last step's own delay never appears.
    if (step > 0) list.lines.push_back(DelayLine(StepDelay(record, step - 1)));
    if (key.action == kActionDown) ++list.pressCount;
    if (key.action == kActionUp) ++list.releaseCount;
    list.lines.push_back(KeyLine(key));
}

StepLines StepListLines(const MacroRecord& record) {
    StepLines list;
    // A stepCount beyond kMaxSteps is cut, so the loop never reads past the arrays.
    const int count = std::min<int>(record.stepCount, kMaxSteps);
    for (int step = 0; step < count; ++step)
        AppendStepLines(record, step, list);
    return list;
}

int ContextLine(int itemHeight, int scrollLines, int listTop, int cursorY) {
    // A height of 0 would divide by zero.
    if (itemHeight == 0) return 0;
    const std::int64_t offset =
        std::int64_t{itemHeight} * scrollLines - listTop + static_cast<std::int64_t>(cursorY);
    const std::int64_t line = offset / itemHeight;
    return static_cast<int>(std::clamp<std::int64_t>(line, INT_MIN, INT_MAX));
}

bool OpensContextMenu(bool insideList, int line, int lineCount) {
    return insideList && (lineCount == 0 || (line >= 0 && line < lineCount));
}

bool InsertStep(MacroRecord& record, int position, std::uint8_t code, std::uint8_t action) {
    // With 254 steps already held, the insert is refused before anything moves.
    const int count = std::min<int>(record.stepCount, kMaxEditedSteps);
    if (count + 1 > kMaxEditedSteps) return false;
    // A position past the end would leave stale slots inside the macro.
    const int at = std::clamp(position, 0, count);
    // The copy runs from the end downward, so each slot is read before it is overwritten, and each
    // delay moves with its key.
    for (int slot = count; slot > at; --slot) {
        record.keys[static_cast<std::size_t>(slot)] =
            record.keys[static_cast<std::size_t>(slot - 1)];
        record.delays[static_cast<std::size_t>(slot)] =
            record.delays[static_cast<std::size_t>(slot - 1)];
    }
    record.keys[static_cast<std::size_t>(at)] = {code, action};
    // The new step gets the default delay; the step before keeps its own delay, which now leads
    // into the new step.
    SetStepDelay(record, at, kDefaultStepDelay);
    record.stepCount = static_cast<std::uint8_t>(count + 1);
    return true;
}

bool DeleteStep(MacroRecord& record, int step) {
    const int count = std::min<int>(record.stepCount, kMaxSteps);
    if (step < 0 || step >= count) return false;
    // The copy runs upward from the removed slot; the old last slot keeps its contents but lies
    // past the new stepCount.
    for (int slot = step; slot + 1 < count; ++slot) {
        record.keys[static_cast<std::size_t>(slot)] =
            record.keys[static_cast<std::size_t>(slot + 1)];
        record.delays[static_cast<std::size_t>(slot)] =
            record.delays[static_cast<std::size_t>(slot + 1)];
    }
    record.stepCount = static_cast<std::uint8_t>(count - 1);
    return true;
}

std::uint16_t ParseDelayText(std::string_view text) {
    // "120ms" is read as "120", and "12ms5ms" as "12"; the clamp then turns -5 into 0 and 70000
    // into 65535.
    const std::size_t ms = text.find("ms");
    if (ms != std::string_view::npos) text = text.substr(0, ms);
    const int value = base::ParseIniInt(text, text.size());
    return static_cast<std::uint16_t>(std::clamp(value, 0, 0xFFFF));
}

}  // namespace trq::macros
