#pragma once

// The rules of recording a macro from key messages: which messages become steps, the limits
// of one recording, and the time between steps measured on a monotonic clock.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>

#include "macros/MacroRecord.h"

namespace trq::macros {

inline constexpr int kRecordStepLimit = 216;
inline constexpr int kRecordPressLimit = 108;
inline constexpr int kHeldKeyLimit = 8;
inline constexpr std::uint16_t kMaxRecordedDelay = 65535;

// A key going down or up, named by its Windows virtual-key code (as a macro file stores it).
struct KeyMessage {
    bool down = true;
    std::uint8_t virtualKey = 0;

    friend bool operator==(const KeyMessage&, const KeyMessage&) = default;
};

// What became of one key message.
enum class RecordOutcome : std::uint8_t {
    Recorded,  // a new step
    NotRecording,
    Repeated,     // the same message as the last one (a held key, a doubled release)
    StepLimit,    // kRecordStepLimit steps are recorded
    PressLimit,   // a press after kRecordPressLimit presses
    NotHeld,      // a release of a key not pressed during this recording
    TooManyHeld,  // a press while kHeldKeyLimit keys are held: neither it nor its release
                  // is recorded, so no step plays a key that is never released
    HeldBack,     // a stamped release waiting for the next message (RecordKeyEvent)
    KeyRepeat,    // a release and a press of one key stamped alike: the key is still down
};

// The record a recording starts from: `named`'s name, no steps, played once, repeat count 1,
// every other byte zero.
MacroRecord RecordingStart(const MacroRecord& named);

class MacroRecorder {
  public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // `now` must be monotonic; empty: std::chrono::steady_clock. Time is measured from here.
    explicit MacroRecorder(Clock now = {});

    // Starts recording into user macro `target`: the record becomes `named`'s name with
    // every other byte zero but a repeat count of 1; the counters, the held keys and the
    // last message are forgotten (a key held through the previous Stop is a new press now).
    // The clock goes on.
    void Start(int target, const MacroRecord& named);
    // Ends recording (stepCount := the steps recorded) and returns the record. The record
    // and counters stay readable until the next Start.
    const MacroRecord& Stop();

    // One key message, in the order the keys were pressed (after a release RecordKeyEvent
    // holds back). A recorded press or release is stored in the next step slot, and the time
    // since the previous recorded step becomes that step's delay (to the nearest millisecond,
    // capped at kMaxRecordedDelay); the new step's delay is the default 30 ms until the next one
    // arrives (the first step's stays 0).
    RecordOutcome RecordKeyMessage(KeyMessage message);

    // A key message stamped with the display's time of the event in milliseconds (0: the
    // display gives none, and the message goes straight to RecordKeyMessage). X repeats a
    // held key as a release and a press carrying the same stamp, and the toolkit does not
    // always mark such a pair (often not the first); so a stamped release is held back
    // (HeldBack) until the next message or FlushRelease(). A press of the same key with the
    // same stamp makes the pair a key repeat: neither is recorded (KeyRepeat). Anything else
    // records the held-back release first, then goes on as RecordKeyMessage. Between two
    // stamped steps the delay is the difference of their stamps: when the keys went, not
    // when this program got to them.
    RecordOutcome RecordKeyEvent(KeyMessage message, std::uint64_t eventTime);
    // Records the held-back release, if any, at the time it arrived; returns its outcome
    // (NotRecording when there is none). Stop does it too. Should the press of its pair
    // still come, right after, it is recognised and dropped.
    RecordOutcome FlushRelease();
    bool HasHeldRelease() const { return held_.valid; }

    // Milliseconds since the previous call (since construction for the first), at most
    // kMaxRecordedDelay.
    std::uint16_t ElapsedMs();

    bool Recording() const { return recording_; }
    int Target() const { return target_; }
    int StepCount() const { return recordStep_; }
    int PressCount() const { return pressCount_; }
    int ReleaseCount() const { return releaseCount_; }
    // The record being filled; its stepCount is set by Stop.
    const MacroRecord& Record() const { return record_; }

  private:
    // A release with its stamp and the time it arrived.
    struct StampedRelease {
        bool valid = false;
        std::uint8_t virtualKey = 0;
        std::uint64_t eventTime = 0;
        std::chrono::steady_clock::time_point arrived;
    };

    // `eventTime` 0: the message carries no display stamp.
    RecordOutcome Record(KeyMessage message, std::chrono::steady_clock::time_point at,
                         std::uint64_t eventTime = 0);
    RecordOutcome RecordHeldRelease();
    // From the previous recorded step: by the display's stamps when both have one, else by
    // the times they arrived.
    std::uint16_t ElapsedMsUntil(std::chrono::steady_clock::time_point at, std::uint64_t eventTime);

    Clock now_;
    std::chrono::steady_clock::time_point previous_;
    std::uint64_t previousEventTime_ = 0;  // the display's stamp of the previous step, or 0

    bool recording_ = false;
    int target_ = 0;
    MacroRecord record_ = EmptyMacro();
    int recordStep_ = 0;
    int pressCount_ = 0;
    int releaseCount_ = 0;
    std::array<std::uint8_t, kHeldKeyLimit> heldKeys_{};
    int heldCount_ = 0;
    bool haveLast_ = false;
    KeyMessage last_;
    StampedRelease held_;
    // The release FlushRelease recorded, until the next message: a press stamped like it is
    // the rest of a key repeat that arrived late.
    StampedRelease flushed_;
};

}  // namespace trq::macros
