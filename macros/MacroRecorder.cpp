/*
 * Turns a stream of key presses and releases into the steps of a macro record. Start clears the
 * counters and begins a fresh record that keeps only the name. RecordKeyMessage and RecordKeyEvent
 * feed Record, which enforces the limits, tracks held keys, stores each code as a usage ID and
 * sets the delay of the step before. RecordKeyEvent holds each stamped release back until the next
 * event, so that a release followed by a press of the same key with the same stamp is dropped as
 * KeyRepeat. Stop records any held-back release and fixes stepCount.
 */
#include "macros/MacroRecorder.h"

#include <algorithm>
#include <utility>

#include "macros/KeyTables.h"

namespace trq::macros {

MacroRecorder::MacroRecorder(Clock now) : now_(std::move(now)) {
    // Falls back to steady_clock, so now_ can always be called.
    if (!now_) now_ = [] { return std::chrono::steady_clock::now(); };
    // Gives the first elapsed measurement a starting point.
    previous_ = now_();
}

MacroRecord RecordingStart(const MacroRecord& named) {
    MacroRecord record = EmptyMacro();
    record.name = named.name;
    SetRepeatCount(record, 1);
    return record;
}

void MacroRecorder::Start(int target, const MacroRecord& named) {
    recording_ = true;
    target_ = target;
    record_ = RecordingStart(named);
    recordStep_ = 0;
    pressCount_ = 0;
    releaseCount_ = 0;
    heldCount_ = 0;
    haveLast_ = false;
    // Clearing both means that no release from an earlier recording can be recorded or paired.
    held_ = {};
    flushed_ = {};
}

const MacroRecord& MacroRecorder::Stop() {
    FlushRelease();
    // On an idle recorder, stepCount is left as it was and the last record is returned.
    if (recording_) record_.stepCount = static_cast<std::uint8_t>(recordStep_);
    recording_ = false;
    return record_;
}

RecordOutcome MacroRecorder::RecordKeyMessage(KeyMessage message) {
    // The time is taken before any held release is recorded, so that work does not add to this
    // step's delay.
    const auto at = now_();
    RecordHeldRelease();
    flushed_ = {};
    return Record(message, at);
}

RecordOutcome MacroRecorder::RecordKeyEvent(KeyMessage message, std::uint64_t eventTime) {
    if (!recording_) return RecordOutcome::NotRecording;
    // A stamp of 0 means the event has no stamp, so it is treated like a plain message.
    if (eventTime == 0) return RecordKeyMessage(message);
    const auto arrived = now_();
    // Taken unconditionally, so a flushed release can pair only with the very next event.
    const StampedRelease flushed = std::exchange(flushed_, {});
    const auto pairs = [&](const StampedRelease& release) {
        return release.valid && message.down && release.virtualKey == message.virtualKey &&
               release.eventTime == eventTime;
    };
    if (pairs(held_)) {
        held_ = {};
        return RecordOutcome::KeyRepeat;
    }
    // Its release was recorded before the press arrived: the key is still down, and its real
    // release will find it not held.
    if (pairs(flushed)) return RecordOutcome::KeyRepeat;
    // Any other event first records the held release at its own arrival time, so the order of
    // steps is kept.
    RecordHeldRelease();
    if (!message.down) {
        held_ = {true, message.virtualKey, eventTime, arrived};
        return RecordOutcome::HeldBack;
    }
    return Record(message, arrived, eventTime);
}

RecordOutcome MacroRecorder::FlushRelease() {
    // Remembered so that a press pairing with this release after the flush is still seen as
    // KeyRepeat.
    flushed_ = held_;
    return RecordHeldRelease();
}

RecordOutcome MacroRecorder::RecordHeldRelease() {
    if (!held_.valid) return RecordOutcome::NotRecording;
    const StampedRelease release = std::exchange(held_, {});
    return Record({false, release.virtualKey}, release.arrived, release.eventTime);
}

RecordOutcome MacroRecorder::Record(KeyMessage message, std::chrono::steady_clock::time_point at,
                                    std::uint64_t eventTime) {
    if (!recording_) return RecordOutcome::NotRecording;
    if (haveLast_ && message == last_) return RecordOutcome::Repeated;
    if (recordStep_ >= kRecordStepLimit) {
        // Updating last_ means that further copies of the same message return Repeated rather than
        // StepLimit.
        haveLast_ = true;
        last_ = message;
        return RecordOutcome::StepLimit;
    }
    // The press limit is checked before the held-key limit, and releases are never limited by it.
    if (message.down && pressCount_ >= kRecordPressLimit) return RecordOutcome::PressLimit;

    const int slot = recordStep_;
    if (message.down) {
        if (heldCount_ >= kHeldKeyLimit) return RecordOutcome::TooManyHeld;
        heldKeys_[static_cast<std::size_t>(heldCount_++)] = message.virtualKey;
        ++pressCount_;
    } else {
        const auto end = heldKeys_.begin() + heldCount_;
        const auto held = std::find(heldKeys_.begin(), end, message.virtualKey);
        if (held == end) return RecordOutcome::NotHeld;
        // Closes the gap while keeping the order of the remaining held keys.
        std::move(held + 1, end, held);
        --heldCount_;
        ++releaseCount_;
    }
    record_.keys[static_cast<std::size_t>(slot)] = {VirtualKeyToUsage(message.virtualKey),
                                                    message.down ? kActionDown : kActionUp};

    // Called for slot 0 too, so that the next step measures from this one.
    const std::uint16_t elapsed = ElapsedMsUntil(at, eventTime);
    if (slot > 0) {
        // A delay belongs to the step before: steps at 0 ms and 120 ms give slot 0 a delay of 120.
        // The new step gets the default until another step follows it.
        SetStepDelay(record_, slot - 1, elapsed);
        SetStepDelay(record_, slot, kDefaultStepDelay);
    }
    ++recordStep_;
    haveLast_ = true;
    last_ = message;
    return RecordOutcome::Recorded;
}

std::uint16_t MacroRecorder::ElapsedMs() {
    return ElapsedMsUntil(now_(), 0);
}

std::uint16_t MacroRecorder::ElapsedMsUntil(std::chrono::steady_clock::time_point at,
                                            std::uint64_t eventTime) {
    // The display's stamps say when the keys really went, whatever kept this program busy;
    // they are 32-bit milliseconds that wrap. Stamps that run backwards are not believed.
    const auto stamped =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(eventTime - previousEventTime_));
    std::int64_t ms = 0;
    if (eventTime != 0 && previousEventTime_ != 0 && stamped >= 0) {
        ms = stamped;
    } else {
        // To the nearest millisecond: rounding down would shorten every delay.
        ms = std::chrono::round<std::chrono::milliseconds>(at - previous_).count();
    }
    previous_ = at;
    // Both are updated on every call, so a stamped event that follows an unstamped one is timed by
    // the clock.
    previousEventTime_ = eventTime;
    // Clamped into 0..kMaxRecordedDelay, so a long pause can never wrap the 16-bit delay.
    return static_cast<std::uint16_t>(std::clamp<std::int64_t>(ms, 0, kMaxRecordedDelay));
}

}  // namespace trq::macros
