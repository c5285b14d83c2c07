/*
 * Tests BringIntoRange, which pulls the values a settings file may hold into the ranges SetByName
 * accepts. It changes them in place and returns one line naming each change, or an empty line when
 * nothing changed. Each range is shared with SetByName, so its ends pass both, and one past the
 * high end fails SetByName. HasLeftClick and the wording of RangeNotice in both languages are
 * checked too.
 */
#include <gtest/gtest.h>

#include <functional>

#include "settings/SettingByName.h"
#include "settings/SettingRanges.h"

namespace trq::settings {
namespace {

// The shipped profile 1: K0 Left Click; levels 1..4 on, level 1 in use.
DeviceSettings Sane() {
    return DefaultSettings(0);
}

// Each case changes the sane profile as a file may, then checks what BringIntoRange makes of
// it and the words it says.
TEST(SettingRanges, BringsWhatAFileHoldsIntoTheRangesOfSet) {
    struct Case {
        const char* what;
        std::function<void(DeviceSettings&)> spoil;
        std::function<void(DeviceSettings&)> expected;  // applied to Sane()
        std::string said;
    };
    // `none` leaves the settings as they are, for the case where nothing needs to change.
    const auto none = [](DeviceSettings&) {};
    // Numbers are clamped to the nearer end of their range, as 254 on the LED to 3 and -3 on the
    // wheel status to 0; a button code outside the table becomes 0 on either side, while file-only
    // codes such as 17 and 39, and macro codes, are kept.
    const Case cases[] = {
        {"in range", none, none, ""},
        {"a code past the table", [](DeviceSettings& s) { s.buttonFunction[3] = 9999; },
         [](DeviceSettings& s) { s.buttonFunction[3] = 0; }, "K3 9999 -> 0"},
        {"a negative code", [](DeviceSettings& s) { s.buttonFunction[0] = -1; },
         [](DeviceSettings& s) { s.buttonFunction[0] = 0; }, "K0 -1 -> 0"},
        {"file-only and macro codes stay",
         [](DeviceSettings& s) { s.buttonFunction = {1, 0, 17, 39, 40, 52, 9}; },
         [](DeviceSettings& s) { s.buttonFunction = {1, 0, 17, 39, 40, 52, 9}; }, ""},
        {"LED -2 read as its low byte", [](DeviceSettings& s) { s.ledStatus = 254; },
         [](DeviceSettings& s) { s.ledStatus = 3; }, "LED_STATUS 254 -> 3"},
        {"pointer speed 1000 read as its low byte", [](DeviceSettings& s) { s.dpiSpeed = 232; },
         [](DeviceSettings& s) { s.dpiSpeed = 9; }, "DPI_SPEED 232 -> 9"},
        {"wheel speed", [](DeviceSettings& s) { s.wheelSpeed = 10; },
         [](DeviceSettings& s) { s.wheelSpeed = 9; }, "WHEEL_SPEED 10 -> 9"},
        {"wheel status", [](DeviceSettings& s) { s.wheelStatus = -3; },
         [](DeviceSettings& s) { s.wheelStatus = 0; }, "WHEEL_STATUS -3 -> 0"},
        {"report rate", [](DeviceSettings& s) { s.usbSpeed = 4; },
         [](DeviceSettings& s) { s.usbSpeed = 3; }, "USB_SPEED 4 -> 3"},
        {"fire time", [](DeviceSettings& s) { s.fireTime = 9999; },
         [](DeviceSettings& s) { s.fireTime = 300; }, "FIRE_TIME 9999 -> 300"},
        {"loop while held", [](DeviceSettings& s) { s.macroMode2 = 7; },
         [](DeviceSettings& s) { s.macroMode2 = 1; }, "MACRO_MODE2 7 -> 1"},
        {"a DPI value past the table", [](DeviceSettings& s) { s.dpiSet[2] = 12; },
         [](DeviceSettings& s) { s.dpiSet[2] = 11; }, "DPI_SET2 12 -> 11"},
        {"a level past the last", [](DeviceSettings& s) { s.dpiLevel = 7; },
         [](DeviceSettings& s) { s.dpiLevel = 3; }, "DPI_LEVEL 7 -> 3"},
        {"every level off",
         [](DeviceSettings& s) {
             s.dpiSetEnabled = {0, 0, 0, 0};
         },
         [](DeviceSettings& s) {
             s.dpiSetEnabled = {1, 0, 0, 0};
         },
         "all DPI levels were off: level 1 switched on"},
        {"the level in use off",
         [](DeviceSettings& s) {
             // Level 4 (index 3) is in use but switched off; the first level that is on, level 1,
             // takes over.
             s.dpiSetEnabled = {1, 1, 0, 0};
             s.dpiLevel = 3;
         },
         [](DeviceSettings& s) {
             s.dpiSetEnabled = {1, 1, 0, 0};
             s.dpiLevel = 0;
         },
         "DPI level 4 in use was off: level 1 in use"},
        {"several at once, in one line",
         [](DeviceSettings& s) {
             // The message lists the changes in BringIntoRange's own order, not in the order they
             // were made here, joined by commas.
             s.buttonFunction[0] = 9999;
             s.ledStatus = 254;
             s.dpiSpeed = 232;
             s.dpiSetEnabled = {0, 0, 0, 0};
         },
         [](DeviceSettings& s) {
             s.buttonFunction[0] = 0;
             s.ledStatus = 3;
             s.dpiSpeed = 9;
             s.dpiSetEnabled = {1, 0, 0, 0};
         },
         "K0 9999 -> 0, all DPI levels were off: level 1 switched on, LED_STATUS 254 -> 3, "
         "DPI_SPEED 232 -> 9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceSettings s = Sane();
        c.spoil(s);
        DeviceSettings want = Sane();
        c.expected(want);
        // Returns the message and changes `s` in place.
        EXPECT_EQ(BringIntoRange(s), c.said);
        EXPECT_EQ(s, want);
        EXPECT_EQ(BringIntoRange(s), "") << "a second pass finds nothing";
    }
}

// What `set` accepts is exactly what BringIntoRange keeps: the ends of each range pass
// both, one past them neither.
TEST(SettingRanges, SetAndFilesShareTheRanges) {
    for (const SettingRange& range :
         {kLedRange, kPointerSpeedRange, kWheelSpeedRange, kWheelStatusRange, kFireIntervalRange}) {
        SCOPED_TRACE(std::string(range.name));
        // Both ends are accepted by SetByName, with no macros and no force, and kept by
        // BringIntoRange; for fire-interval these are 0 and 300.
        for (const int value : {range.low, range.high}) {
            DeviceSettings s = Sane();
            EXPECT_TRUE(SetByName(s, range.name, std::to_string(value), 0, false).ok);
            EXPECT_EQ(BringIntoRange(s), "");
        }
        DeviceSettings s = Sane();
        // One past the high end is refused with an error that names the range, as 301 is for
        // fire-interval.
        const SetOutcome refused =
            SetByName(s, range.name, std::to_string(range.high + 1), 0, false);
        EXPECT_FALSE(refused.ok);
        EXPECT_NE(refused.error.find("from " + std::to_string(range.low) + " to " +
                                     std::to_string(range.high)),
                  std::string::npos)
            << refused.error;
    }
}

TEST(SettingRanges, LeftClickAndTheNotice) {
    DeviceSettings s = Sane();
    // Sane has Left Click only on K0, so moving K0 to code 2 leaves no button with it.
    EXPECT_TRUE(HasLeftClick(s));
    s.buttonFunction[0] = 2;
    EXPECT_FALSE(HasLeftClick(s));
    // The notice puts the path first and the changes last; the Chinese text uses full-width
    // colons.
    EXPECT_EQ(RangeNotice("/p.ini", "K0 9999 -> 0", base::Language::English),
              "/p.ini: values out of range were brought into range: K0 9999 -> 0");
    EXPECT_EQ(RangeNotice("/p.ini", "K0 9999 -> 0", base::Language::Chinese),
              "/p.ini：超出范围的值已调整到范围内：K0 9999 -> 0");
}

}  // namespace
}  // namespace trq::settings
