/*
 * Tests ReportEncoder's byte layout for each device command, and DecodeButtonEvent's reading of
 * input reports. Every encoded report starts with 7 and a command byte. Each command then writes
 * only its own bytes from b2 on, and the rest of the buffer keeps what an earlier command left
 * there. Head looks at the first eight bytes, and one test also checks that nothing past b7 is
 * ever written. The ButtonEvent tests pin which input reports decode, which codes count as
 * buttons, and two code-to-hardware-id mappings.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "device/ButtonEvent.h"
#include "device/ReportEncoder.h"
#include "settings/DeviceSettings.h"

namespace trq::device {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The first eight bytes, which the mouse receives (its feature report length).
Bytes Head(const ReportEncoder& encoder) {
    return Bytes(encoder.Bytes().begin(), encoder.Bytes().begin() + 8);
}

TEST(ReportEncoder, StartsAllZero) {
    ReportEncoder encoder;
    EXPECT_TRUE(std::all_of(encoder.Bytes().begin(), encoder.Bytes().end(),
                            [](std::uint8_t b) { return b == 0; }));
}

// b2 is 0x40 plus the first field, b3 holds the code in its high nibble and 8 plus the level in
// its low nibble, and b4 is the mask; for example, code 4 at level 1 gives b3 = 0x49.
TEST(ReportEncoder, DpiLevelsCarryCodeLevelAndMask) {
    const std::uint8_t codes[] = {1, 4, 9, 15};
    const Bytes want[] = {
        {0x07, 0x09, 0x42, 0x18, 0x0F, 0, 0, 0},
        {0x07, 0x09, 0x42, 0x49, 0x0F, 0, 0, 0},
        {0x07, 0x09, 0x42, 0x9A, 0x0F, 0, 0, 0},
        {0x07, 0x09, 0x42, 0xFB, 0x0F, 0, 0, 0},
    };
    // One encoder serves all four levels because each call rewrites all of b2..b4, so an earlier
    // level leaves nothing behind.
    ReportEncoder encoder;
    for (std::uint8_t level = 0; level < 4; ++level) {
        encoder.DpiLevel({2, level, codes[level], 0x0F});
        EXPECT_EQ(Head(encoder), want[level]) << "level " << int{level};
    }
    // A first field of 3 gives 0x43, and code 15 at level 1 gives 0xF9.
    encoder.DpiLevel({3, 1, 15, 0x05});
    EXPECT_EQ(Head(encoder), (Bytes{0x07, 0x09, 0x43, 0xF9, 0x05, 0, 0, 0}));
    encoder.DpiLevel({0, 0, 3, 0x05});
    EXPECT_EQ(Head(encoder), (Bytes{0x07, 0x09, 0x40, 0x38, 0x05, 0, 0, 0}));
}

TEST(ReportEncoder, FireTimeIsAnEighthBigEndianAndClearsTheRest) {
    struct Case {
        std::uint16_t milliseconds;
        std::uint8_t high, low;
    };
    // The milliseconds are divided by eight and rounded down: 50 gives 6, 300 gives 37 = 0x25, 7
    // gives 0, and 2048 gives 256, sent as 0x01 0x00.
    const Case cases[] = {{50, 0x00, 0x06}, {300, 0x00, 0x25}, {7, 0, 0}, {2048, 0x01, 0x00}};
    for (const Case& c : cases) {
        ReportEncoder encoder;
        // Keys fills b2..b7 first, so the expected zeros in b4..b7 show that FireTime clears them,
        // unlike the other commands.
        encoder.Keys({0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA});
        encoder.FireTime(c.milliseconds);
        EXPECT_EQ(Head(encoder), (Bytes{0x07, 0x12, c.high, c.low, 0, 0, 0, 0}))
            << c.milliseconds << " ms";
    }
}

TEST(ReportEncoder, LedStatusUsesTheModeCodeTable) {
    // Modes 0 to 3 give 0x10, 0x13, 0x16 and 0x17, and any mode above 3 gets the value for 3.
    const std::pair<std::uint8_t, std::uint8_t> cases[] = {{0, 0x10}, {1, 0x13}, {2, 0x16},
                                                           {3, 0x17}, {4, 0x17}, {255, 0x17}};
    for (const auto& [mode, b3] : cases) {
        ReportEncoder encoder;
        encoder.LedStatus(mode);
        EXPECT_EQ(Head(encoder), (Bytes{0x07, 0x13, 0x7F, b3, 0, 0, 0, 0})) << "mode " << int{mode};
    }
}

TEST(ReportEncoder, WheelStatusSendsItsByteThenZero) {
    ReportEncoder encoder;
    // b4..b7 keep the 9s that Keys wrote, while WheelStatus changes only b2..b3.
    encoder.Keys({9, 9, 9, 9, 9, 9});
    encoder.WheelStatus(1);
    EXPECT_EQ(Head(encoder), (Bytes{0x07, 0x11, 0x01, 0x00, 9, 9, 9, 9}));
}

TEST(ReportEncoder, KeysMouseButtonsConsumerAndClose) {
    ReportEncoder encoder;
    // Keys writes its six bytes from b2 onward in the order given.
    encoder.Keys({0x04, 0xE1, 0x16, 0, 0, 0});  // three keys held, in press order
    EXPECT_EQ(Head(encoder), (Bytes{0x07, 0x15, 0x04, 0xE1, 0x16, 0, 0, 0}));

    encoder.MouseButtons(0xFE);  // left held; b2 keeps the first key
    EXPECT_EQ(Head(encoder), (Bytes{0x07, 0x16, 0x04, 0xFE, 0x16, 0, 0, 0}));
    // MouseButtons writes only b3, so b2 and b4 still hold the keys.
    encoder.MouseButtons(0xFF);
    EXPECT_EQ(Head(encoder), (Bytes{0x07, 0x16, 0x04, 0xFF, 0x16, 0, 0, 0}));

    // Consumer writes the 16-bit usage high byte first into b2..b3, so 0x0223 becomes 0x02 0x23.
    encoder.Consumer(0x0223);
    EXPECT_EQ(Head(encoder), (Bytes{0x07, 0x17, 0x02, 0x23, 0x16, 0, 0, 0}));
    encoder.Consumer(0x00E9);
    EXPECT_EQ(Head(encoder), (Bytes{0x07, 0x17, 0x00, 0xE9, 0x16, 0, 0, 0}));

    // Close zeroes b2..b3 and leaves b4 from Keys.
    encoder.Close();
    EXPECT_EQ(Head(encoder), (Bytes{0x07, 0x20, 0x00, 0x00, 0x16, 0, 0, 0}));
}

// Every command after a report that filled b2..b7: only its own bytes change.
TEST(ReportEncoder, EachCommandLeavesTheOtherBytesAsTheyWere) {
    struct Case {
        const char* command;
        void (*send)(ReportEncoder&);
        Bytes want;
    };
    // The bytes each command owns: b2..b4 for DPI level, b3 alone for mouse buttons, b2..b7 for
    // fire time, and b2..b3 for the rest.
    const Case cases[] = {
        {"dpi level",
         [](ReportEncoder& e) {
             // A first field of 1 gives 0x41, and code 4 at level 0 gives 0x48.
             e.DpiLevel({1, 0, 4, 0x03});
         },
         {0x07, 0x09, 0x41, 0x48, 0x03, 0xA5, 0xA6, 0xA7}},
        {"button map",
         [](ReportEncoder& e) { e.ButtonMap(5, 0); },
         {0x07, 0x10, 0x05, 0x00, 0xA4, 0xA5, 0xA6, 0xA7}},
        {"wheel status",
         [](ReportEncoder& e) { e.WheelStatus(1); },
         {0x07, 0x11, 0x01, 0x00, 0xA4, 0xA5, 0xA6, 0xA7}},
        {"fire time",
         [](ReportEncoder& e) { e.FireTime(100); },
         {0x07, 0x12, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x00}},
        {"led status",
         [](ReportEncoder& e) { e.LedStatus(2); },
         {0x07, 0x13, 0x7F, 0x16, 0xA4, 0xA5, 0xA6, 0xA7}},
        {"mouse buttons",
         [](ReportEncoder& e) { e.MouseButtons(0xFB); },
         {0x07, 0x16, 0xA2, 0xFB, 0xA4, 0xA5, 0xA6, 0xA7}},
        {"consumer",
         [](ReportEncoder& e) { e.Consumer(0x0192); },
         {0x07, 0x17, 0x01, 0x92, 0xA4, 0xA5, 0xA6, 0xA7}},
        {"close",
         [](ReportEncoder& e) { e.Close(); },
         {0x07, 0x20, 0x00, 0x00, 0xA4, 0xA5, 0xA6, 0xA7}},
    };
    for (const Case& c : cases) {
        ReportEncoder encoder;
        encoder.Keys({0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7});
        c.send(encoder);
        EXPECT_EQ(Head(encoder), c.want) << c.command;
        EXPECT_TRUE(std::all_of(encoder.Bytes().begin() + 8, encoder.Bytes().end(),
                                [](std::uint8_t b) { return b == 0; }))
            << c.command;
    }
}

TEST(ButtonEvent, DecodesOnlyReportSix) {
    // An input report with id 6 and 0x80 in its third byte decodes as a release.
    const Bytes releaseK4{6, 244, 0x80, 0, 0, 0, 0, 0};
    const std::optional<ButtonEvent> event = DecodeButtonEvent(releaseK4);
    ASSERT_TRUE(event.has_value());
    EXPECT_TRUE(IsRelease(*event));
    EXPECT_TRUE(IsButtonCode(event->code));
    // The test pins code 244 to the hardware id at index 4 of HardwareButtonId.
    EXPECT_EQ(HardwareIdOfCode(event->code), settings::HardwareButtonId[4]) << "button K4";

    // Three bytes are enough to decode, and a 2 in the third byte is not a release.
    const std::optional<ButtonEvent> press = DecodeButtonEvent(Bytes{6, 246, 2});
    ASSERT_TRUE(press.has_value());
    EXPECT_EQ(*press, (ButtonEvent{6, 246, 2}));
    EXPECT_FALSE(IsRelease(*press));

    // Any report id other than 6, and any report shorter than three bytes, decodes to nothing.
    EXPECT_FALSE(DecodeButtonEvent(Bytes{5, 244, 0x80}).has_value());
    EXPECT_FALSE(DecodeButtonEvent(Bytes{7, 244, 0x80}).has_value());
    EXPECT_FALSE(DecodeButtonEvent(Bytes{6, 244}).has_value()) << "too short";
    EXPECT_FALSE(DecodeButtonEvent(Bytes{}).has_value());
}

TEST(ButtonEvent, CodesUpTo240AreStopSignals) {
    EXPECT_FALSE(IsButtonCode(200));
    EXPECT_FALSE(IsButtonCode(240));
    // 241 is the lowest code that counts as a button.
    EXPECT_TRUE(IsButtonCode(241));
    EXPECT_TRUE(IsButtonCode(255));
    // The mapping also works from hardware id back to code: index 5 gives 248.
    EXPECT_EQ(InputCodeOf(settings::HardwareButtonId[5]), 248) << "button K5";
}

}  // namespace
}  // namespace trq::device
