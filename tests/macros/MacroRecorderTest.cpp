#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "macros/KeyTables.h"
#include "macros/MacroRecorder.h"

namespace trq::macros {
namespace {

using namespace std::chrono_literals;

constexpr std::uint8_t kVkShiftLeft = 160;
constexpr std::uint8_t kVkA = 'A';
constexpr std::uint8_t kVkB = 'B';

KeyMessage Down(std::uint8_t vk) {
    return {true, vk};
}
KeyMessage Up(std::uint8_t vk) {
    return {false, vk};
}

// A recorder on a clock the test moves by hand, recording into macro 3 named "Ab".
class RecorderTest : public ::testing::Test {
  protected:
    RecorderTest() : recorder_([this] { return now_; }) {
        MacroRecord named = EmptyMacro();
        SetMacroName(named, u"Ab");
        named.stepCount = 9;  // stale steps of the old macro must go
        named.keys[0] = {4, 1};
        named_ = named;
        recorder_.Start(3, named_);
    }

    // Each entry: wait `pause`, then send the message.
    struct Timed {
        std::chrono::milliseconds pause;
        KeyMessage message;
    };
    std::vector<RecordOutcome> Send(const std::vector<Timed>& messages) {
        std::vector<RecordOutcome> outcomes;
        for (const Timed& timed : messages) {
            now_ += timed.pause;
            outcomes.push_back(recorder_.RecordKeyMessage(timed.message));
        }
        return outcomes;
    }

    // "code/action/delay" for each recorded step, as Stop leaves the record.
    std::vector<std::string> Steps() {
        const MacroRecord& record = recorder_.Stop();
        std::vector<std::string> steps;
        for (int i = 0; i < record.stepCount; ++i) {
            const MacroKey key = record.keys[static_cast<std::size_t>(i)];
            steps.push_back(std::string(KeyName(key.code)) +
                            (key.action == kActionDown ? "/down/" : "/up/") +
                            std::to_string(StepDelay(record, i)));
        }
        return steps;
    }

    std::chrono::steady_clock::time_point now_{};
    MacroRecord named_{};
    MacroRecorder recorder_;
};

TEST_F(RecorderTest, StartEmptiesTheRecordButItsNameAndRepeatCount) {
    const MacroRecord& record = recorder_.Record();
    MacroRecord expected = EmptyMacro();
    SetMacroName(expected, u"Ab");
    SetRepeatCount(expected, 1);
    EXPECT_EQ(record, expected);
    EXPECT_EQ(recorder_.Target(), 3);
    EXPECT_TRUE(recorder_.Recording());
}

TEST_F(RecorderTest, ShiftAThenReleasesGiveFourStepsWithMeasuredDelays) {
    Send({{500ms, Down(kVkShiftLeft)},
          {120ms, Down(kVkA)},
          {80ms, Up(kVkA)},
          {40ms, Up(kVkShiftLeft)}});
    EXPECT_EQ(recorder_.PressCount(), 2);
    EXPECT_EQ(recorder_.ReleaseCount(), 2);
    EXPECT_EQ(Steps(), (std::vector<std::string>{"LSHIFT/down/120", "A/down/80", "A/up/40",
                                                 "LSHIFT/up/30"}));
}

TEST_F(RecorderTest, SingleStepKeepsDelayZero) {
    Send({{700ms, Down(kVkA)}});
    EXPECT_EQ(Steps(), (std::vector<std::string>{"A/down/0"}));
}

// A held key repeats its press; only the first is a step, and its delay is the time held.
TEST_F(RecorderTest, HeldKeyIsOneStepHeldForItsWholeTime) {
    std::vector<Timed> messages{{10ms, Down(kVkA)}};
    for (int i = 0; i < 30; ++i)
        messages.push_back({33ms, Down(kVkA)});
    messages.push_back({10ms, Up(kVkA)});
    Send(messages);
    EXPECT_EQ(Steps(), (std::vector<std::string>{"A/down/1000", "A/up/30"}));
}

TEST_F(RecorderTest, RefusedMessagesMakeNoStepAndLeaveTheClockRunning) {
    const std::vector<RecordOutcome> outcomes = Send({
        {10ms, Up(kVkB)},    // B was down before recording started
        {10ms, Down(kVkA)},  //
        {10ms, Up(kVkA)},    //
        {10ms, Up(kVkA)},    // the same message twice
        {10ms, Up(kVkB)},    //
        {10ms, Down(kVkB)},  //
    });
    EXPECT_EQ(outcomes,
              (std::vector<RecordOutcome>{RecordOutcome::NotHeld, RecordOutcome::Recorded,
                                          RecordOutcome::Recorded, RecordOutcome::Repeated,
                                          RecordOutcome::NotHeld, RecordOutcome::Recorded}));
    // B's press comes 30 ms after A's release: the refused messages did not reset the time.
    EXPECT_EQ(Steps(), (std::vector<std::string>{"A/down/10", "A/up/30", "B/down/30"}));
}

TEST_F(RecorderTest, LongPauseIsCapped) {
    Send({{1ms, Down(kVkA)},
          {std::chrono::hours(30), Up(kVkA)},
          {65536ms, Down(kVkA)},
          {65535ms, Up(kVkA)}});
    EXPECT_EQ(Steps(),
              (std::vector<std::string>{"A/down/65535", "A/up/65535", "A/down/65535", "A/up/30"}));
}

TEST_F(RecorderTest, KeyHeldAtStopHasNoReleaseStep) {
    Send({{1ms, Down(kVkShiftLeft)}, {5ms, Down(kVkA)}, {5ms, Up(kVkA)}});
    EXPECT_EQ(Steps(), (std::vector<std::string>{"LSHIFT/down/5", "A/down/5", "A/up/30"}));
}

// 108 presses end the presses, releases still count; at 216 steps nothing more is taken.
TEST_F(RecorderTest, PressAndStepLimits) {
    std::vector<RecordOutcome> outcomes;
    // 4 keys held and released in turn, 27 rounds: 108 presses and 108 releases = 216 steps.
    // Pressing all four before releasing keeps each message different from the last.
    const std::uint8_t keys[] = {'A', 'B', 'C', 'D'};
    for (int round = 0; round < 27; ++round) {
        for (std::uint8_t vk : keys)
            outcomes.push_back(recorder_.RecordKeyMessage(Down(vk)));
        if (round == 26) {
            // The 109th press: refused, and its release too (it is not held).
            EXPECT_EQ(recorder_.RecordKeyMessage(Down('E')), RecordOutcome::PressLimit);
            EXPECT_EQ(recorder_.RecordKeyMessage(Up('E')), RecordOutcome::NotHeld);
        }
        for (std::uint8_t vk : keys)
            outcomes.push_back(recorder_.RecordKeyMessage(Up(vk)));
    }
    for (RecordOutcome outcome : outcomes)
        ASSERT_EQ(outcome, RecordOutcome::Recorded);
    EXPECT_EQ(recorder_.StepCount(), kRecordStepLimit);
    EXPECT_EQ(recorder_.PressCount(), kRecordPressLimit);
    EXPECT_EQ(recorder_.ReleaseCount(), 108);

    EXPECT_EQ(recorder_.RecordKeyMessage(Up('F')), RecordOutcome::StepLimit);
    EXPECT_EQ(recorder_.RecordKeyMessage(Up('F')), RecordOutcome::Repeated);
    EXPECT_EQ(recorder_.Stop().stepCount, kRecordStepLimit);
    EXPECT_EQ(recorder_.Record().keys[kRecordStepLimit], (MacroKey{0, 0}));
}

TEST_F(RecorderTest, ReleasesStillRecordedAfterThePressLimit) {
    // 107 presses released at once, then one key held: the 108th press.
    for (int i = 0; i < 107; ++i) {
        const auto vk = static_cast<std::uint8_t>(i % 2 == 0 ? 'A' : 'B');
        ASSERT_EQ(recorder_.RecordKeyMessage(Down(vk)), RecordOutcome::Recorded);
        ASSERT_EQ(recorder_.RecordKeyMessage(Up(vk)), RecordOutcome::Recorded);
    }
    EXPECT_EQ(recorder_.RecordKeyMessage(Down('C')), RecordOutcome::Recorded);
    EXPECT_EQ(recorder_.RecordKeyMessage(Down('D')), RecordOutcome::PressLimit);
    EXPECT_EQ(recorder_.RecordKeyMessage(Up('C')), RecordOutcome::Recorded);
    EXPECT_EQ(recorder_.Stop().stepCount, 216);
}

// A ninth key held at once: neither its press nor its release is a step, so playing the
// macro never leaves it down; the eight keys before it record as usual.
TEST_F(RecorderTest, NinthHeldKeyIsLeftOutWhole) {
    const std::uint8_t held[] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'};
    for (std::uint8_t vk : held)
        ASSERT_EQ(recorder_.RecordKeyMessage(Down(vk)), RecordOutcome::Recorded);
    EXPECT_EQ(recorder_.RecordKeyMessage(Down('I')), RecordOutcome::TooManyHeld);
    EXPECT_EQ(recorder_.RecordKeyMessage(Up('I')), RecordOutcome::NotHeld);
    // Released out of order: each must still be found among the held keys.
    for (std::uint8_t vk : {'E', 'A', 'H', 'B', 'C', 'D', 'F', 'G'})
        ASSERT_EQ(recorder_.RecordKeyMessage(Up(vk)), RecordOutcome::Recorded) << vk;
    EXPECT_EQ(recorder_.RecordKeyMessage(Down('I')), RecordOutcome::Recorded);
    EXPECT_EQ(recorder_.Stop().stepCount, 17);
}

TEST_F(RecorderTest, NothingIsTakenOutsideARecording) {
    recorder_.Stop();
    EXPECT_EQ(recorder_.RecordKeyMessage(Down(kVkA)), RecordOutcome::NotRecording);
    EXPECT_EQ(recorder_.StepCount(), 0);
}

// A key held when one recording stopped is pressed again in the next: that press is new.
TEST_F(RecorderTest, NewRecordingForgetsHeldKeysAndTheLastMessage) {
    Send({{1ms, Down(kVkA)}, {5ms, Down(kVkB)}});
    recorder_.Stop();
    now_ += 100s;
    recorder_.Start(1, named_);
    EXPECT_EQ(recorder_.StepCount(), 0);
    EXPECT_EQ(recorder_.PressCount(), 0);
    EXPECT_EQ(recorder_.RecordKeyMessage(Up(kVkA)), RecordOutcome::NotHeld);
    Send({{1ms, Down(kVkB)}, {20ms, Up(kVkB)}});
    EXPECT_EQ(Steps(), (std::vector<std::string>{"B/down/20", "B/up/30"}));
}

// Key events stamped with the display's time. X repeats a held key as a release and a press
// stamped alike, and the toolkit may leave that pair unmarked; a release is recorded only once
// the next event shows it is no such pair, at the time it came.
// The delay is when the keys went, not when the program got to them.
TEST_F(RecorderTest, DelaysFollowTheDisplaysStampsElseTheNearestMillisecond) {
    using std::chrono::microseconds;
    struct Event {
        microseconds pause;  // before the event arrives
        KeyMessage message;
        std::uint64_t stamp;
    };
    struct Case {
        const char* what;
        std::vector<Event> events;
        std::vector<std::string> steps;
    };
    const Case cases[] = {
        {"a busy program gets three keys at once: the stamps keep their gaps",
         {{microseconds(0), Down(kVkA), 5000},
          {microseconds(40000), Down(kVkB), 5017},
          {microseconds(100), Up(kVkA), 5045},
          {microseconds(100), Up(kVkB), 5060}},
         {"A/down/17", "B/down/28", "A/up/15", "B/up/30"}},
        {"the display's clock wraps",
         {{microseconds(0), Down(kVkA), 0xFFFFFFF0u}, {microseconds(500), Up(kVkA), 0x0Cu}},
         {"A/down/28", "A/up/30"}},
        {"unstamped: to the nearest millisecond, not down",
         {{microseconds(0), Down(kVkA), 0},
          {microseconds(29600), Up(kVkA), 0},
          {microseconds(15400), Down(kVkB), 0}},
         {"A/down/30", "A/up/15", "B/down/30"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        recorder_.Start(3, named_);
        for (const Event& event : c.events) {
            now_ += event.pause;
            recorder_.RecordKeyEvent(event.message, event.stamp);
        }
        EXPECT_EQ(Steps(), c.steps);
    }
}

TEST_F(RecorderTest, StampedReleaseAndPressOfOneKeyAreARepeat) {
    using O = RecordOutcome;
    struct Event {
        std::chrono::milliseconds pause;
        KeyMessage message;  // {} (key 0): the wait for a press is over (FlushRelease)
        std::uint64_t stamp;
        RecordOutcome outcome;
    };
    struct Case {
        const char* what;
        std::vector<Event> events;
        std::vector<std::string> steps;  // after Stop
    };
    const KeyMessage over{};
    const Case cases[] = {
        {"a held key: one press, one release, the whole time held",
         {{10ms, Down(kVkB), 1000, O::Recorded},
          {660ms, Up(kVkB), 1660, O::HeldBack},
          {0ms, Down(kVkB), 1660, O::KeyRepeat},
          {40ms, Up(kVkB), 1700, O::HeldBack},
          {0ms, Down(kVkB), 1700, O::KeyRepeat},
          {500ms, Up(kVkB), 2200, O::HeldBack}},
         {"B/down/1200", "B/up/30"}},
        {"the same key tapped again is a new press",
         {{10ms, Down(kVkB), 1000, O::Recorded},
          {50ms, Up(kVkB), 1050, O::HeldBack},
          {40ms, Down(kVkB), 1090, O::Recorded},
          {50ms, Up(kVkB), 1140, O::HeldBack}},
         {"B/down/50", "B/up/40", "B/down/50", "B/up/30"}},
        {"another key pressed at the same time is no repeat",
         {{10ms, Down(kVkA), 1000, O::Recorded},
          {50ms, Up(kVkA), 1050, O::HeldBack},
          {0ms, Down(kVkB), 1050, O::Recorded},
          {0ms, Up(kVkB), 1050, O::HeldBack}},
         {"A/down/50", "A/up/0", "B/down/0", "B/up/30"}},
        {"a release right after a release records the first",
         {{10ms, Down(kVkA), 1000, O::Recorded},
          {10ms, Down(kVkB), 1010, O::Recorded},
          {20ms, Up(kVkA), 1030, O::HeldBack},
          {30ms, Up(kVkB), 1060, O::HeldBack}},
         {"A/down/10", "B/down/20", "A/up/30", "B/up/30"}},
        // Recorded when the wait ends, but timed from when it came: 100 + 20 ms to C.
        {"a release recorded after the wait keeps its own time",
         {{10ms, Down(kVkA), 1000, O::Recorded},
          {80ms, Up(kVkA), 1080, O::HeldBack},
          {100ms, over, 0, O::Recorded},
          {20ms, Down('C'), 1200, O::Recorded}},
         {"A/down/80", "A/up/120", "C/down/30"}},
        // The press of the pair came after the wait: the key is still down; the early release
        // stands and the real one finds the key no longer held.
        {"a repeat's press after the wait is still no press",
         {{10ms, Down(kVkB), 1000, O::Recorded},
          {660ms, Up(kVkB), 1660, O::HeldBack},
          {100ms, over, 0, O::Recorded},
          {0ms, Down(kVkB), 1660, O::KeyRepeat},
          {500ms, Up(kVkB), 2200, O::HeldBack}},
         {"B/down/660", "B/up/30"}},
        {"after the wait, only the very next press can complete the pair",
         {{10ms, Down(kVkB), 1000, O::Recorded},
          {60ms, Up(kVkB), 1060, O::HeldBack},
          {100ms, over, 0, O::Recorded},
          {10ms, Down(kVkA), 1170, O::Recorded},
          {10ms, Down(kVkB), 1060, O::Recorded}},
         {"B/down/60", "B/up/110", "A/down/10", "B/down/30"}},
        // Without stamps nothing can be paired: every message is taken at once.
        {"unstamped events are recorded as they come",
         {{10ms, Down(kVkB), 0, O::Recorded},
          {50ms, Up(kVkB), 0, O::Recorded},
          {0ms, Down(kVkB), 0, O::Recorded},
          {50ms, Up(kVkB), 0, O::Recorded}},
         {"B/down/50", "B/up/0", "B/down/50", "B/up/30"}},
        {"an unstamped event records a held-back release first",
         {{10ms, Down(kVkB), 1000, O::Recorded},
          {50ms, Up(kVkB), 1050, O::HeldBack},
          {10ms, Down(kVkB), 0, O::Recorded}},
         {"B/down/50", "B/up/10", "B/down/30"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        recorder_.Start(3, named_);
        for (const Event& event : c.events) {
            now_ += event.pause;
            const RecordOutcome outcome =
                event.message == over ? recorder_.FlushRelease()
                                      : recorder_.RecordKeyEvent(event.message, event.stamp);
            EXPECT_EQ(outcome, event.outcome) << "at stamp " << event.stamp;
        }
        EXPECT_EQ(Steps(), c.steps);
    }
}

// The last release waits for the next event; Stop records it (and a new recording forgets
// one never recorded).
TEST_F(RecorderTest, StopRecordsTheHeldBackRelease) {
    EXPECT_EQ(recorder_.RecordKeyEvent(Down(kVkA), 500), RecordOutcome::Recorded);
    now_ += 70ms;
    EXPECT_EQ(recorder_.RecordKeyEvent(Up(kVkA), 570), RecordOutcome::HeldBack);
    EXPECT_TRUE(recorder_.HasHeldRelease());
    EXPECT_EQ(recorder_.ReleaseCount(), 0);
    now_ += 1s;
    EXPECT_EQ(Steps(), (std::vector<std::string>{"A/down/70", "A/up/30"}));
    EXPECT_EQ(recorder_.ReleaseCount(), 1);
    EXPECT_FALSE(recorder_.HasHeldRelease());
    EXPECT_EQ(recorder_.RecordKeyEvent(Up(kVkA), 600), RecordOutcome::NotRecording);
    EXPECT_EQ(recorder_.FlushRelease(), RecordOutcome::NotRecording);
}

// The recorder's source of keys: X keycodes are the physical keys, named as on a US keyboard.
TEST(PhysicalKeys, XKeycodesGiveVirtualKeys) {
    struct Case {
        std::uint32_t keycode;
        int virtualKey;
        std::string_view name;  // of the step it records
    };
    const Case cases[] = {
        {9, 27, "ESCAPE"},     {10, '1', "1"},        {19, '0', "0"},         {24, 'Q', "Q"},
        {36, 13, "RETURN"},    {37, 162, "LCONTROL"}, {105, 163, "RCONTROL"}, {50, 160, "LSHIFT"},
        {62, 161, "RSHIFT"},   {64, 164, "LMENU"},    {108, 165, "RMENU"},    {133, 91, "LWIN"},
        {134, 92, "RWIN"},     {38, 'A', "A"},        {52, 'Z', "Z"},         {58, 'M', "M"},
        {49, 192, "`~"},       {51, 220, "\\|"},      {48, 222, " ' "},       {20, 189, "-"},
        {21, 187, "+"},        {65, 32, "SPACE"},     {66, 20, "CAPITAL"},    {67, 112, "F1"},
        {76, 121, "F10"},      {95, 122, "F11"},      {96, 123, "F12"},       {191, 124, "F13"},
        {202, 135, "F24"},     {79, 103, "NUMPAD7"},  {87, 97, "NUMPAD1"},    {90, 96, "NUMPAD0"},
        {91, 110, "DECIMAL"},  {104, 13, "RETURN"},   {106, 111, "DIVIDE"},   {63, 106, "MULTIPLY"},
        {82, 109, "SUBTRACT"}, {86, 107, "ADD"},      {77, 144, "NUMLOCK"},   {107, 44, "SNAPSHOT"},
        {127, 19, "PAUSE"},    {110, 36, "HOME"},     {111, 38, "UP"},        {112, 33, "PRIOR"},
        {113, 37, "LEFT"},     {114, 39, "RIGHT"},    {115, 35, "END"},       {116, 40, "DOWN"},
        {117, 34, "NEXT"},     {118, 45, "INSERT"},   {119, 46, "DELETE"},    {135, 93, "APPS"},
        {23, 9, "TAB"},        {22, 8, "BACK"},       {78, 145, "SCROLL"},
    };
    for (const Case& c : cases) {
        const std::uint8_t vk = XKeycodeToVirtualKey(c.keycode);
        EXPECT_EQ(vk, c.virtualKey) << "keycode " << c.keycode;
        EXPECT_EQ(KeyName(VirtualKeyToUsage(vk)), c.name) << "keycode " << c.keycode;
    }
}

TEST(PhysicalKeys, KeysNoStepCanHoldGiveNone) {
    // Below the X offset, the 102nd key, keypad =, media keys, the top of the range.
    for (std::uint32_t keycode : {0u, 7u, 8u, 94u, 125u, 121u, 122u, 123u, 255u, 256u, 70000u})
        EXPECT_EQ(XKeycodeToVirtualKey(keycode), 0) << keycode;
    EXPECT_EQ(EvdevToVirtualKey(-1), 0);
}

}  // namespace
}  // namespace trq::macros
