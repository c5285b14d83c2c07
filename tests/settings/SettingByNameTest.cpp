/*
 * Tests the two-way table between function names and button codes, and SetByName, which changes
 * one setting named as on the command line. A change is refused when the name, value or range is
 * wrong, when a function cannot go on a button, when a macro does not exist, when a DPI level rule
 * would break, or when the last Left Click would be lost without force. A refusal leaves the
 * settings untouched and gives a one-line error.
 */
#include <gtest/gtest.h>

#include "settings/FunctionNames.h"
#include "settings/SettingByName.h"

namespace trq::settings {
namespace {

// The shipped profile 1: K0 Left Click alone holds code 1; levels 1..4 on, level 1 in use.
DeviceSettings Sane() {
    return DefaultSettings(0);
}

// Matching ignores case, spaces, hyphens and underscores, and a plain integer, even -1 or 0,
// passes as its own code; Macro n is code 40 + n, so Macro 3 gives 43 and Macro 12 gives 52.
TEST(FunctionNames, NamesAndCodesBothWays) {
    struct Case {
        std::string_view text;
        std::optional<std::int32_t> code;
    };
    const Case cases[] = {
        {"Left Click", 1},
        {"left-click", 1},
        {"LEFT_CLICK", 1},
        {"leftclick", 1},
        {"DPI +", 15},
        {"dpi+", 15},
        {"dpi-", 16},
        {"DPI -", 16},
        {"Volume +", 24},
        {"play/pause", 29},
        {"Macro 3", 43},
        {"macro-12", 52},
        {"15", 15},
        {"-1", -1},
        {"0", 0},
        {"Calculator", 30},
        {"None", 0},
        {"", std::nullopt},
        {"dpi", std::nullopt},
        {"Macro 13", std::nullopt},
        {"Mouse Functions", std::nullopt},
        {"15x", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FunctionByName(c.text), c.code) << c.text;
    // Every named code from 0 to 52 must read back to itself; codes named None are skipped, since
    // None reads back as 0.
    for (std::int32_t code = 0; code <= 52; ++code) {
        if (FunctionName(code) == "None") continue;
        EXPECT_EQ(FunctionByName(FunctionName(code)), code) << "names are unique: " << code;
    }
    EXPECT_EQ(FunctionName(7), "None") << "a menu caption is no function";
    EXPECT_EQ(FunctionName(99), "code 99");
}

TEST(SettingByName, ChangesOneSettingUnderTheModelsRules) {
    struct Case {
        const char* name;
        const char* value;
        void (*expect)(DeviceSettings&);  // applied to a copy of the fixture
        const char* note = "";
    };
    // Names use 1-based numbers over 0-based arrays: dpi2 is dpiSet[1], and dpi-level 3 stores 2.
    // DPI values are stored as table indexes, so 4800 is stored as 11 and 200 as 0.
    const Case cases[] = {
        {"K3", "Volume +", [](DeviceSettings& s) { s.buttonFunction[3] = 24; }},
        {"k3", "24", [](DeviceSettings& s) { s.buttonFunction[3] = 24; }},
        {"K6", "macro 2", [](DeviceSettings& s) { s.buttonFunction[6] = 42; }},
        {"K1", "left click", [](DeviceSettings& s) { s.buttonFunction[1] = 1; }},
        {"dpi2", "4800", [](DeviceSettings& s) { s.dpiSet[1] = 11; }},
        {"DPI4", "200", [](DeviceSettings& s) { s.dpiSet[3] = 0; }},
        {"dpi-level", "3", [](DeviceSettings& s) { s.dpiLevel = 2; }},
        {"dpi3-enabled", "off", [](DeviceSettings& s) { s.dpiSetEnabled[2] = 0; }},
        // Switching off the level in use moves to the next one on.
        {"dpi1-enabled", "off",
         [](DeviceSettings& s) {
             s.dpiSetEnabled[0] = 0;
             s.dpiLevel = 1;
         },
         "DPI level 2 in use"},
        {"dpi1-enabled", "on", [](DeviceSettings&) {}},
        {"led", "3", [](DeviceSettings& s) { s.ledStatus = 3; }},
        {"pointer-speed", "9", [](DeviceSettings& s) { s.dpiSpeed = 9; }},
        {"wheel-speed", "0", [](DeviceSettings& s) { s.wheelSpeed = 0; }},
        {"wheel-status", "1", [](DeviceSettings& s) { s.wheelStatus = 1; }},
        {"fire-interval", "300", [](DeviceSettings& s) { s.fireTime = 300; }},
        {"Fire-Interval", "0", [](DeviceSettings& s) { s.fireTime = 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.value);
        // Fresh settings for each case, so no case depends on another; the call allows 4 user
        // macros and no force.
        DeviceSettings s = Sane();
        DeviceSettings expected = Sane();
        c.expect(expected);
        const SetOutcome outcome = SetByName(s, c.name, c.value, 4, false);
        EXPECT_TRUE(outcome.ok) << outcome.error;
        EXPECT_EQ(outcome.note, c.note);
        EXPECT_EQ(s, expected);
    }
}

TEST(SettingByName, RefusesAndChangesNothing) {
    // Only DPI level 2 (index 1) is on and in use, to test the rules that keep one level switched
    // on and in use.
    DeviceSettings oneLevel = Sane();
    oneLevel.dpiSetEnabled = {0, 1, 0, 0};
    oneLevel.dpiLevel = 1;
    struct Case {
        const char* name;
        const char* value;
        const char* error;
        DeviceSettings start;
        int macroCount = 4;
    };
    // Start Calculator (39) is refused on a button although Calculator (30) is accepted; Macro n
    // is checked against the macro count given, so Macro 1 fails when there are 0 macros.
    const Case cases[] = {
        {"K7", "1", "no setting is called 'K7'", Sane()},
        {"speed", "1", "no setting is called 'speed'", Sane()},
        {"K3", "teleport", "no function is called 'teleport'", Sane()},
        {"K3", "Mouse Functions", "no function is called", Sane()},  // a menu caption
        {"K3", "39", "function 39 (Start Calculator) cannot be given to a button", Sane()},
        {"K3", "0", "function 0 (None) cannot be given to a button", Sane()},
        {"K3", "-3", "cannot be given to a button", Sane()},
        {"K3", "Macro 5", "Macro 5 does not exist: there are 4 user macros", Sane()},
        {"K3", "Macro 1", "Macro 1 does not exist: there are 0 user macros", Sane(), 0},
        // The last button with Left Click keeps it unless forced.
        {"K0", "Back", "K0 is the only button with Left Click", Sane()},
        {"dpi2", "1700", "dpi2 takes one of 200, 400,", Sane()},
        {"dpi5", "800", "no setting is called 'dpi5'", Sane()},
        {"dpi0", "800", "no setting is called 'dpi0'", Sane()},
        {"dpi2-enabled", "maybe", "takes on or off", Sane()},
        {"dpi2-enabled", "off", "DPI level 2 is the only level switched on", oneLevel},
        {"dpi-level", "1", "DPI level 1 is switched off", oneLevel},
        {"dpi-level", "5", "dpi-level takes a number from 1 to 4, not '5'", Sane()},
        {"led", "4", "led takes a number from 0 to 3", Sane()},
        {"led", "-1", "led takes a number from 0 to 3", Sane()},
        {"pointer-speed", "10", "from 0 to 9", Sane()},
        {"wheel-speed", "", "from 0 to 9, not ''", Sane()},
        {"wheel-status", "2", "from 0 to 1", Sane()},
        {"fire-interval", "301", "fire-interval takes a number from 0 to 300, not '301'", Sane()},
        {"fire-interval", "50ms", "not '50ms'", Sane()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.value);
        DeviceSettings s = c.start;
        const SetOutcome outcome = SetByName(s, c.name, c.value, c.macroCount, false);
        EXPECT_FALSE(outcome.ok);
        EXPECT_NE(outcome.error.find(c.error), std::string::npos) << outcome.error;
        // Errors are one line, with no newline inside.
        EXPECT_EQ(outcome.error.find('\n'), std::string::npos);
        EXPECT_EQ(s, c.start);
    }
}

// With force, moving K0 away from Left Click hands it to the next button, K1, and the note says
// so.
TEST(SettingByName, ForceLetsTheNextButtonTakeOverLeftClick) {
    DeviceSettings s = Sane();
    const SetOutcome moved = SetByName(s, "K0", "Back", 4, true);
    ASSERT_TRUE(moved.ok) << moved.error;
    EXPECT_EQ(moved.note, "K1 took over Left Click");
    EXPECT_EQ(s.buttonFunction[0], 4);
    EXPECT_EQ(s.buttonFunction[1], 1);

    // With Left Click on another button no force is needed, and nothing else moves.
    const SetOutcome plain = SetByName(s, "K0", "Forward", 4, false);
    ASSERT_TRUE(plain.ok) << plain.error;
    EXPECT_EQ(plain.note, "");
    EXPECT_EQ(s.buttonFunction[1], 1);

    // A file may leave no button with Left Click: any change asks for force then.
    DeviceSettings none = Sane();
    none.buttonFunction[0] = 2;
    // With no Left Click on any button, only a change that gives one back passes without force.
    EXPECT_FALSE(SetByName(none, "K3", "Mute", 4, false).ok);
    EXPECT_TRUE(SetByName(none, "K3", "Left Click", 4, false).ok);
}

}  // namespace
}  // namespace trq::settings
