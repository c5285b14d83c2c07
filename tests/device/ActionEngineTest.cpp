/*
 * ActionEngine takes presses posted to PlaybackFlags and performs whatever the host's snapshot
 * assigns to the pressed slot. That may be a macro played step by step, a consumer key, a launch,
 * a DPI or rate switch, or nothing. A FakeClock that never really sleeps and a RecordingHost that
 * logs each report with its time let a macro's schedule be checked to the millisecond. Each
 * repetition sends its steps, sleeping after each, and ends with ReleaseAll: an all-up buttons
 * report and an empty keys report, each after a 10 ms pause. The last group adds an InputReader on
 * a fake mouse to show how later reports end a playback.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "device/ActionEngine.h"
#include "device/InputReader.h"
#include "device/MouseProtocol.h"
#include "tests/device/PlaybackFakes.h"

namespace trq::device {
namespace {

using std::chrono::milliseconds;
using test::FakeClock;
using test::FakeReadHandle;
using test::FakeReadSource;
using test::HostEvent;
using test::kPatience;
using test::MakeMacro;
using test::RecordingHost;
using test::Report;
using test::Step;
using Events = std::vector<std::string>;

// Maps a slot index to the code the mouse reports for that slot's hardware button, so tests press
// slots rather than raw codes.
constexpr std::uint8_t CodeOfSlot(int slot) {
    return InputCodeOf(settings::HardwareButtonId[static_cast<std::size_t>(slot)]);
}
constexpr std::uint8_t kK3 = CodeOfSlot(3);  // 245
constexpr std::uint8_t kK4 = CodeOfSlot(4);  // 244
constexpr std::uint8_t kK5 = CodeOfSlot(5);  // 248

constexpr std::uint8_t kDown = macros::kActionDown;
constexpr std::uint8_t kUp = macros::kActionUp;

const std::string kNoKeys = "keys 00 00 00 00 00 00";

// Key A down and up; one repetition sends the two steps and ReleaseAll's two reports, and
// sleeps four times (after each step, and twice in ReleaseAll).
const macros::MacroRecord kTapA = MakeMacro({{4, kDown, 0}, {4, kUp, 0}});
const Events kTapATrace = {"keys 04 00 00 00 00 00", kNoKeys, "buttons FF", kNoKeys};

// An engine on a recording host and a clock that never sleeps. Slot K3 plays user macro 0,
// K4 sends Volume Increment, K5 follows the mouse's DPI switch.
struct EngineRig {
    // Only slots 3 to 5 matter to these tests. A test that needs another function changes
    // buttonFunction[3] or one of slot 3's flags and presses the same button.
    explicit EngineRig(milliseconds oversleep = {}) : clock(oversleep) {
        host.snapshot.buttonFunction = {1, 2, 3, 41, 24, 15, 16};
        host.snapshot.dpiMirrorFlags = {false, false, false, false, false, true, true};
    }

    // Hands the engine a press, as the reader would, and waits until it is done.
    void Press(std::uint8_t code, std::uint8_t level = 1) {
        // Press calls Start every time, and several tests press more than once on one engine. A
        // second Start therefore has to leave the running engine as it is.
        engine.Start();
        ASSERT_TRUE(flags.Post({code, level}));
        ASSERT_TRUE(flags.WaitUntilIdle(kPatience));
    }

    // Declared in this order because members are built in declaration order: host takes the
    // clock's address, and engine takes all three.
    PlaybackFlags flags;
    FakeClock clock;
    RecordingHost host{&clock};
    ActionEngine engine{flags, host, clock};
};

int Count(const Events& events, const std::string& what) {
    return static_cast<int>(std::count(events.begin(), events.end(), what));
}

TEST(ActionEngine, PlaysAMacroWithItsDelaysAndReleasesEverything) {
    EngineRig rig;
    rig.host.userMacros = {
        MakeMacro({{4, kDown, 0}, {4, kUp, 5}, {240, kDown, 100}, {240, kUp, 0}})};
    rig.Press(kK3);
    // The 0 and 5 ms delays both become 15 ms waits, while 100 stays 100. Steps go out at 0, 15,
    // 30 and 130; the last waits 15 ms to 145, and ReleaseAll's two 10 ms pauses give 155 and 165.
    // Button 240 down clears bit 0, giving FE.
    EXPECT_EQ(rig.host.Events(), (std::vector<HostEvent>{{0, "keys 04 00 00 00 00 00"},
                                                         {15, kNoKeys},
                                                         {30, "buttons FE"},
                                                         {130, "buttons FF"},
                                                         {155, "buttons FF"},
                                                         {165, kNoKeys}}));
    EXPECT_EQ(rig.clock.Waits(),
              (std::vector<milliseconds>{milliseconds(15), milliseconds(15), milliseconds(100),
                                         milliseconds(15), milliseconds(10), milliseconds(10)}));
    EXPECT_FALSE(rig.flags.ActionPending());
}

std::vector<long long> SendTimes(RecordingHost& host) {
    std::vector<long long> times;
    for (const HostEvent& e : host.Events())
        times.push_back(e.ms);
    return times;
}

TEST(ActionEngine, SlowSendsNeverShortenTheNextGap) {
    EngineRig rig;
    rig.host.sendCost = milliseconds(4);
    rig.host.userMacros = {MakeMacro({{4, kDown, 20}, {4, kUp, 0}}, 1, 2)};
    rig.Press(kK3);
    // Within a repetition the sends' 4 ms are slept off. The second repetition's first step
    // goes out when the first one's last send ends, 4 ms after its time: its 20 ms are kept
    // from there, and the rest follows.
    EXPECT_EQ(SendTimes(rig.host), (std::vector<long long>{0, 20, 45, 55, 59, 79, 104, 114}));
}

TEST(ActionEngine, LateWakeUpsWithinTheToleranceDoNotAddUpOverALongMacro) {
    constexpr int kSteps = 200;
    // Every sleep wakes exactly kLateTolerance late, the largest lateness the later test shows the
    // schedule absorbing without moving.
    constexpr long long kOversleep = kLateTolerance.count();
    EngineRig rig(milliseconds{kOversleep});
    std::vector<Step> steps;
    for (int i = 0; i < kSteps; ++i)
        steps.push_back({4, static_cast<std::uint8_t>(i % 2 == 0 ? kDown : kUp),
                         static_cast<std::uint16_t>(i % 3 == 0 ? 40 : 0)});
    rig.host.userMacros = {MakeMacro(steps)};
    rig.Press(kK3);

    std::vector<long long> expected;
    // due sums only the nominal waits: 40 ms on every third step and the 15 ms floor otherwise. If
    // lateness piled up, the 200th send would be many oversleeps late instead of one.
    long long due = 0;
    for (int i = 0; i < kSteps; ++i) {
        expected.push_back(i == 0 ? 0 : due + kOversleep);  // only the last wake-up is late
        due += i % 3 == 0 ? 40 : 15;
    }
    expected.push_back(due + 10 + kOversleep);
    expected.push_back(due + 20 + kOversleep);
    EXPECT_EQ(SendTimes(rig.host), expected);
}

TEST(ActionEngine, ALateStepMovesTheRestOfTheMacroLaterAndKeepsEveryGap) {
    struct Case {
        const char* what;
        long long lateMs;  // how late the third sleep wakes
        std::vector<long long> times;
    };
    // Five 20 ms steps go out at 0 to 80, and ReleaseAll adds 110 and 120. A step 1 ms late moves
    // only itself (61) and the next keeps 80. At 10 or 100 ms late, the schedule restarts from the
    // late send, so every later time shifts by the same amount and no gap is squeezed.
    const Case cases[] = {
        {"on time", 0, {0, 20, 40, 60, 80, 110, 120}},
        {"late within the tolerance: the schedule holds", 1, {0, 20, 40, 61, 80, 110, 120}},
        {"late by half the next delay: every later step as late",
         10,
         {0, 20, 40, 70, 90, 120, 130}},
        {"a stall: no burst, the rest follows it", 100, {0, 20, 40, 160, 180, 210, 220}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EngineRig rig;
        // onSleep receives the count of sleeps taken so far on this clock, starting at 0; sleep 2
        // follows the third step.
        rig.clock.onSleep = [&](int sleep) {
            if (sleep == 2) rig.clock.Advance(milliseconds(c.lateMs));
        };
        rig.host.userMacros = {MakeMacro(
            {{4, kDown, 20}, {4, kUp, 20}, {5, kDown, 20}, {5, kUp, 20}, {6, kDown, 20}})};
        rig.Press(kK3);
        const std::vector<long long> times = SendTimes(rig.host);
        EXPECT_EQ(times, c.times);
        // No gap shorter than its delay (20 ms a step, 10 ms a release pause) after the
        // report before it, less the tolerance.
        for (std::size_t i = 1; i < times.size(); ++i) {
            // Gaps up to index 5 are measured against a step's 20 ms, and the last one, between
            // ReleaseAll's two reports, against its 10 ms.
            const long long delay = i <= 5 ? 20 : 10;
            EXPECT_GE(times[i] - times[i - 1], delay - kLateTolerance.count()) << i;
        }
    }
}

TEST(ActionEngine, AMacroWithoutStepsStillReleasesOncePerRepetition) {
    EngineRig rig;
    // With no steps, each of the two repetitions is only ReleaseAll, whose pauses give 10 and 20,
    // then 30 and 40.
    rig.host.userMacros = {MakeMacro({}, 1, 2)};
    rig.Press(kK3);
    EXPECT_EQ(rig.host.Events(),
              (std::vector<HostEvent>{
                  {10, "buttons FF"}, {20, kNoKeys}, {30, "buttons FF"}, {40, kNoKeys}}));
}

struct RepeatCase {
    const char* what;
    std::int32_t macroMode2;
    std::uint8_t repeatMode;
    std::uint16_t repeatCount;
    std::int32_t function;
    int repetitions;
};

TEST(ActionEngine, RepeatsAsTheModeAndTheMacroSay) {
    // Each repetition of the one-step macro yields three reports (key down plus ReleaseAll's two),
    // so the buttons FF count equals the repetitions. In hold mode nothing here releases the
    // button, so play stops at 10000. Function 33 plays the third constant entry: either kTapA
    // entry would give four reports a repetition, not three.
    const RepeatCase cases[] = {
        {"once when repeatMode is 0", 0, 0, 7, 41, 1},
        {"repeatCount times when repeatMode is set", 0, 1, 3, 41, 3},
        {"repeatCount 0 sends nothing at all", 0, 1, 0, 41, 0},
        {"hold mode ignores the record and ends at 10000", 1, 1, 3, 41, 10000},
        {"constant macro plays once even in hold mode", 1, 1, 5, 33, 1},
        {"constant macro ignores its repeat fields", 0, 1, 5, 33, 1},
    };
    for (const RepeatCase& c : cases) {
        EngineRig rig;
        const macros::MacroRecord macro = MakeMacro({{4, kDown, 0}}, c.repeatMode, c.repeatCount);
        rig.host.userMacros = {macro};
        rig.host.constMacros = {kTapA, kTapA, macro};
        rig.host.snapshot.macroMode2 = c.macroMode2;
        rig.host.snapshot.buttonFunction[3] = c.function;
        rig.Press(kK3);
        const Events events = rig.host.What();
        EXPECT_EQ(Count(events, "buttons FF"), c.repetitions) << c.what;
        EXPECT_EQ(events.size(), 3u * static_cast<std::size_t>(c.repetitions)) << c.what;
    }
}

struct StepCase {
    const char* what;
    std::vector<Step> steps;
    Events reports;  // one per step, before ReleaseAll
};

TEST(ActionEngine, StepsHoldAtMostSixKeysAndTrackTheButtons) {
    // The keys report fills its six slots in press order. A press with all six taken still sends
    // the unchanged report, and a release removes one copy of its code and shifts later codes
    // left. Buttons 240 to 242 clear bits 0 to 2 of an active-low byte. 243, and action values
    // other than down or up, leave the state alone but still send a report of the step's kind.
    const StepCase cases[] = {
        {"seventh key is dropped",
         {{4, kDown, 0},
          {5, kDown, 0},
          {6, kDown, 0},
          {7, kDown, 0},
          {8, kDown, 0},
          {9, kDown, 0},
          {10, kDown, 0}},
         {"keys 04 00 00 00 00 00", "keys 04 05 00 00 00 00", "keys 04 05 06 00 00 00",
          "keys 04 05 06 07 00 00", "keys 04 05 06 07 08 00", "keys 04 05 06 07 08 09",
          "keys 04 05 06 07 08 09"}},
        {"releasing the seventh key clears the sixth slot",
         {{4, kDown, 0},
          {5, kDown, 0},
          {6, kDown, 0},
          {7, kDown, 0},
          {8, kDown, 0},
          {9, kDown, 0},
          {10, kDown, 0},
          {10, kUp, 0}},
         {"keys 04 00 00 00 00 00", "keys 04 05 00 00 00 00", "keys 04 05 06 00 00 00",
          "keys 04 05 06 07 00 00", "keys 04 05 06 07 08 00", "keys 04 05 06 07 08 09",
          "keys 04 05 06 07 08 09", "keys 04 05 06 07 08 00"}},
        {"a release moves the later keys forward",
         {{4, kDown, 0}, {5, kDown, 0}, {6, kDown, 0}, {5, kUp, 0}},
         {"keys 04 00 00 00 00 00", "keys 04 05 00 00 00 00", "keys 04 05 06 00 00 00",
          "keys 04 06 00 00 00 00"}},
        {"a key pressed twice takes two slots",
         {{4, kDown, 0}, {4, kDown, 0}, {4, kUp, 0}},
         {"keys 04 00 00 00 00 00", "keys 04 04 00 00 00 00", "keys 04 00 00 00 00 00"}},
        {"other actions change nothing but still send",
         {{4, kDown, 0}, {5, 0, 0}, {240, 3, 0}},
         {"keys 04 00 00 00 00 00", "keys 04 00 00 00 00 00", "buttons FF"}},
        {"buttons are active-low, each its own bit",
         {{240, kDown, 0}, {241, kDown, 0}, {242, kDown, 0}, {241, kUp, 0}, {243, kDown, 0}},
         {"buttons FE", "buttons FC", "buttons F8", "buttons FA", "buttons FA"}},
    };
    for (const StepCase& c : cases) {
        EngineRig rig;
        rig.host.userMacros = {MakeMacro(c.steps)};
        rig.Press(kK3);
        Events want = c.reports;
        // Every playback ends with ReleaseAll, so its two reports follow the steps' own reports.
        want.insert(want.end(), {"buttons FF", kNoKeys});
        EXPECT_EQ(rig.host.What(), want) << c.what;
    }
}

struct FunctionCase {
    const char* what;
    std::int32_t function;
    bool mirror;
    bool rate;
    Events events;
};

TEST(ActionEngine, PerformsTheSlotsFunction) {
    // Each case gives slot 3 a function and presses it at level 2. The DPI switch acts only when
    // the slot's mirror flag is set, and then sends the press's level; the rate switch needs its
    // own flag. A mouse button, no function, a code outside the table and a macro index past the
    // host's one-entry tables all send nothing.
    const FunctionCase cases[] = {
        {"Volume Increment", 24, false, false, {"consumer 00E9"}},
        {"AC Home", 21, false, false, {"consumer 0223"}},
        {"AL Calculator key", 30, false, false, {"consumer 0192"}},
        {"calculator", 39, false, false, {"launch calculator"}},
        {"terminal", 40, false, false, {"launch terminal"}},
        {"DPI switch follows the level of the press", 15, true, false, {"dpi 2"}},
        {"rate switch", 14, false, true, {"rate"}},
        {"DPI function not applied yet: no flag, nothing", 15, false, false, {}},
        {"mouse button: the mouse does it", 1, false, false, {}},
        {"no function", 0, false, false, {}},
        {"code beyond the table", 53, false, false, {}},
        {"negative code", -1, false, false, {}},
        {"user macro the table does not hold", 42, false, false, {}},
        {"constant macro the table does not hold", 38, false, false, {}},
    };
    for (const FunctionCase& c : cases) {
        EngineRig rig;
        rig.host.userMacros = {kTapA};
        rig.host.constMacros = {kTapA};
        rig.host.snapshot.buttonFunction[3] = c.function;
        rig.host.snapshot.dpiMirrorFlags[3] = c.mirror;
        rig.host.snapshot.rateCycleFlags[3] = c.rate;
        rig.Press(kK3, 2);
        EXPECT_EQ(rig.host.What(), c.events) << c.what;
    }
}

TEST(ActionEngine, APressNoSlotMatchesIsDropped) {
    EngineRig rig;
    rig.host.userMacros = {kTapA};
    rig.Press(255);
    rig.Press(CodeOfSlot(0) - 1);  // 240: no button
    EXPECT_EQ(rig.host.What(), Events{});
    // Dropped presses leave the engine ready to play the next one.
    rig.Press(kK3);
    EXPECT_EQ(rig.host.What(), kTapATrace);
}

TEST(ActionEngine, PlaysTheMacroAsItWasWhenPlaybackStarted) {
    EngineRig rig;
    rig.host.userMacros = {MakeMacro({{4, kDown, 0}}, 1, 2)};
    rig.clock.onSleep = [&](int sleep) {
        // The edit lands during the first playback's first sleep. That playback keeps the copy it
        // took at its start, so both of its repetitions send key 04.
        if (sleep == 0) rig.host.EditUserMacro(0, MakeMacro({{5, kDown, 0}}, 1, 2));
    };
    rig.Press(kK3);
    EXPECT_EQ(Count(rig.host.What(), "keys 04 00 00 00 00 00"), 2);
    rig.Press(kK3);
    EXPECT_EQ(Count(rig.host.What(), "keys 05 00 00 00 00 00"), 2) << "the edit counts next time";
}

TEST(ActionEngine, StopEndsASleepingMacroAndReleasesWhatItHolds) {
    PlaybackFlags flags;
    // A real steady clock here, so Stop has to cut a 60 s sleep short instead of waiting it out.
    SteadyPlaybackClock clock;
    RecordingHost host;
    host.snapshot.buttonFunction[3] = 41;
    host.userMacros = {MakeMacro({{4, kDown, 60000}, {240, kDown, 60000}}, 1, 100)};
    ActionEngine engine(flags, host, clock);
    engine.Start();
    ASSERT_TRUE(flags.Post({kK3, 1}));
    // Returns once the first step's report is out, when the engine is asleep for 60 s before the
    // button step.
    ASSERT_TRUE(host.WaitForEvents(1));
    engine.Stop();
    // The button step never goes out, yet ReleaseAll still sends both of its reports.
    EXPECT_EQ(host.What(), (Events{"keys 04 00 00 00 00 00", "buttons FF", kNoKeys}));
    EXPECT_FALSE(flags.ActionPending());
}

// The reader and the engine together, on a fake mouse: how later reports end a playback.
// Every playback here plays kTapA on K3 with repeatCount 3.
struct TogetherRig : EngineRig {
    explicit TogetherRig(std::int32_t mode) : macroMode2(mode) {
        // The snapshot gives the engine the mode, while the reader reads macroMode2 through its
        // lambda; the constructor sets both to the same value.
        host.snapshot.macroMode2 = mode;
        host.userMacros = {kTapA};
        host.userMacros[0].repeatMode = 1;
        macros::SetRepeatCount(host.userMacros[0], 3);
    }

    void Start() {
        source.Plug(mouse);
        engine.Start();
        reader.Start();
    }
    // Feeds the reports and waits until the reader has acted on all of them.
    void Feed(std::shared_ptr<FakeReadHandle> to, const std::vector<Report>& reports) {
        for (const Report& report : reports)
            to->Push(report);
        ASSERT_TRUE(to->WaitUntilDrained());
    }
    void Feed(const std::vector<Report>& reports) { Feed(mouse, reports); }
    // Feeds a press and waits until the engine has done what it started.
    void PressAndWait(std::uint8_t code, std::uint8_t level = 1) {
        // Reports are fed as {6, code, level}. These tests use level 1 or 2 for a press and 0x80
        // for a release.
        Feed({{6, code, level}});
        ASSERT_TRUE(flags.WaitUntilIdle(kPatience));
    }

    FakeReadSource source;
    std::shared_ptr<FakeReadHandle> mouse = std::make_shared<FakeReadHandle>();
    std::atomic<std::int32_t> macroMode2;
    // Built after source, flags and macroMode2, which it uses. The lambda hands the reader the
    // current mode each time it asks.
    InputReader reader{source, flags, [this] { return macroMode2.load(); }};
};

// Each kTapA repetition takes four sleeps, so sleep counts 4, 8 and so on mark where later
// repetitions start.
Events Repeated(int times) {
    Events events;
    for (int i = 0; i < times; ++i)
        events.insert(events.end(), kTapATrace.begin(), kTapATrace.end());
    return events;
}

TEST(ActionEngineWithReader, ToggleModeASecondPressEndsThePlaybackAfterItsRepetition) {
    TogetherRig rig(0);
    rig.clock.onSleep = [&](int sleep) {
        if (sleep == 0) rig.Feed({{6, kK4, 1}});  // any host-function button, mid-repetition
    };
    rig.Start();
    rig.PressAndWait(kK3);
    EXPECT_EQ(rig.host.What(), Repeated(1)) << "the stopping press performs nothing itself";
    // The clock's sleep count carries on across playbacks. The second playback starts at sleep 4,
    // is not interrupted and plays all three repetitions.
    rig.PressAndWait(kK3);
    EXPECT_EQ(rig.host.What(), Repeated(1 + 3));
}

TEST(ActionEngineWithReader, HoldModePlaysUntilTheReleaseAndIgnoresOtherPresses) {
    TogetherRig rig(1);
    rig.clock.onSleep = [&](int sleep) {
        if (sleep == 0) rig.Feed({{6, kK4, 1}});
        if (sleep == 8) rig.Feed({{6, kK3, 0x80}});  // during the third repetition
    };
    rig.Start();
    rig.PressAndWait(kK3);
    // The K4 press at sleep 0 changes nothing in hold mode, and the release at sleep 8 lets the
    // third repetition finish.
    EXPECT_EQ(rig.host.What(), Repeated(3));
}

TEST(ActionEngineWithReader, AStopSignalEndsThePlaybackAfterItsRepetition) {
    TogetherRig rig(0);
    rig.clock.onSleep = [&](int sleep) {
        if (sleep == 0) rig.Feed({{6, 200, 1}});  // between the two steps
    };
    rig.Start();
    rig.PressAndWait(kK3);
    // The stop at sleep 0 lets the running repetition finish and drops the two that were left.
    EXPECT_EQ(rig.host.What(), Repeated(1));
}

TEST(ActionEngineWithReader, StopsThatArriveWhileIdleLeaveNoTrace) {
    TogetherRig rig(1);
    rig.clock.onSleep = [&](int sleep) {
        if (sleep == 8) rig.Feed({{6, kK3, 0x80}});
    };
    rig.Start();
    // The stop and the release arrive before any playback. The later playback still runs until its
    // own release at sleep 8.
    rig.Feed({{6, 200, 1}, {6, kK3, 0x80}});
    rig.PressAndWait(kK3);
    EXPECT_EQ(rig.host.What(), Repeated(3)) << "a stale stop would have ended it after one";
}

TEST(ActionEngineWithReader, AMultimediaKeyIsSentOnPressOnly) {
    for (const std::int32_t mode : {0, 1}) {
        TogetherRig rig(mode);
        rig.Start();
        rig.PressAndWait(kK4);
        rig.Feed({{6, kK4, 0x80}});
        ASSERT_TRUE(rig.flags.WaitUntilIdle(kPatience));
        // The release of K4 adds nothing, in toggle and in hold mode alike.
        EXPECT_EQ(rig.host.What(), Events{"consumer 00E9"}) << "macroMode2 " << mode;
    }
}

TEST(ActionEngineWithReader, FollowsTheDpiLevelOfThePressItPerforms) {
    TogetherRig rig(0);
    // The button's release arrives before the engine gets to the press.
    bool first = true;
    // onSnapshot runs when the engine reads the host's settings for the press. The first time, it
    // feeds K5's release, so the button is already up by then.
    rig.host.onSnapshot = [&] {
        if (std::exchange(first, false)) rig.Feed({{6, kK5, 0x80}});
    };
    rig.Start();
    rig.PressAndWait(kK5, 2);
    // The DPI report still carries level 2, taken from the posted press and not from the button's
    // later state.
    EXPECT_EQ(rig.host.What(), Events{"dpi 2"});
}

TEST(ActionEngineWithReader, AnUnplugEndsAPlaybackAndAReplugWorks) {
    TogetherRig rig(1);  // in hold mode only the release could have ended it
    auto replugged = std::make_shared<FakeReadHandle>();
    rig.clock.onSleep = [&](int sleep) {
        if (sleep == 0) {
            rig.mouse->Unplug();
            // Blocking here keeps the playback asleep until the reader has reacted, so the unplug
            // is seen within the first repetition.
            ASSERT_TRUE(rig.source.WaitForCaller(2));  // the reader has given the mouse up
        }
        if (sleep == 4) rig.Feed(replugged, {{6, kK3, 0x80}});  // second playback's release
    };
    rig.Start();
    rig.Feed({{6, kK3, 1}});
    ASSERT_TRUE(rig.flags.WaitUntilIdle(kPatience));
    // The unplug ends the playback after its first repetition, though in hold mode no release
    // came.
    EXPECT_EQ(rig.host.What(), Repeated(1));

    rig.source.Plug(replugged);
    // The replugged handle drives the second playback, and its release at sleep 4 ends it after
    // one repetition, for two in all.
    rig.Feed(replugged, {{6, kK3, 1}});
    ASSERT_TRUE(rig.flags.WaitUntilIdle(kPatience));
    EXPECT_EQ(rig.host.What(), Repeated(2));
}

}  // namespace
}  // namespace trq::device
