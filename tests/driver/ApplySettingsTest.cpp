/*
 * Tests ApplySettings, which turns a DeviceSettings into fourteen feature reports through a
 * CommandSender and sets pointer speed and wheel lines through a desktop-settings object. The
 * fixture connects a VirtualMouse to a DeviceLink and a CommandSender, and
 * RecordingDesktopSettings captures the desktop changes. Apply clears the mouse's records first,
 * so each check sees a single apply. The returned SentSettings gives the report count, any send
 * error, and what was applied: DPI codes, LED mode and per-button flags. The tests cover report
 * order, flag tracking, desktop speeds, clamping of out-of-range values, and behaviour without a
 * mouse.
 */
#include <gtest/gtest.h>

#include "device/VirtualMouse.h"
#include "driver/ApplySettings.h"

namespace trq::driver {
namespace {

using namespace trq::settings;
using namespace trq::device;

using Bytes = std::vector<std::uint8_t>;

class ApplySettingsTest : public ::testing::Test {
  protected:
    // The result of FindMouse is not checked; one test unplugs the mouse after this search, so its
    // sends fail.
    ApplySettingsTest() { link.FindMouse(); }

    SentSettings Apply(const DeviceSettings& s) {
        // Clearing first means FeatureReports holds only this apply's reports.
        mouse.ClearRecords();
        return ApplySettings(s, sender, desktop);
    }

    device::VirtualMouse mouse;
    device::DeviceLink link{mouse};
    device::CommandSender sender{link};
    RecordingDesktopSettings desktop;
};

TEST_F(ApplySettingsTest, SendsTheFourteenReportsInOrder) {
    DeviceSettings s = DefaultSettings(0);
    // The expected reports show the seven entries sent with b2 slot values 1, 2, 3, 5, 4, 8 and 6,
    // in that order.
    s.buttonFunction = {1, 2, 41, 15, 14, 24, 17};
    s.dpiSet = {0, 3, 7, 11};
    s.dpiLevel = 2;
    s.ledStatus = 1;
    s.fireTime = 300;
    const SentSettings result = Apply(s);
    EXPECT_EQ(result.reportsSent, 14);
    // The order is seven button maps (0x10), wheel status (0x11), four DPI levels (0x09), LED
    // (0x13) and fire time (0x12). The LED report keeps 0x0F in b4 from the last DPI report,
    // because it writes only b2..b3. Fire time 300 is sent as 300 / 8 = 37 = 0x25.
    const std::vector<Bytes> expected = {
        {7, 0x10, 1, 1, 0, 0, 0, 0},          {7, 0x10, 2, 2, 0, 0, 0, 0},
        {7, 0x10, 3, 0, 0, 0, 0, 0},          {7, 0x10, 5, 11, 0, 0, 0, 0},
        {7, 0x10, 4, 10, 0, 0, 0, 0},         {7, 0x10, 8, 0, 0, 0, 0, 0},
        {7, 0x10, 6, 13, 0, 0, 0, 0},         {7, 0x11, 0, 0, 0, 0, 0, 0},
        {7, 0x09, 0x42, 0x18, 0x0F, 0, 0, 0}, {7, 0x09, 0x42, 0x49, 0x0F, 0, 0, 0},
        {7, 0x09, 0x42, 0x9A, 0x0F, 0, 0, 0}, {7, 0x09, 0x42, 0xFB, 0x0F, 0, 0, 0},
        {7, 0x13, 0x7F, 0x13, 0x0F, 0, 0, 0}, {7, 0x12, 0x00, 0x25, 0, 0, 0, 0},
    };
    EXPECT_EQ(mouse.FeatureReports(), expected);
    // dpiSet {0, 3, 7, 11} went out as codes 1, 4, 9 and 15, the high nibbles of b3 in the four
    // DPI reports.
    EXPECT_EQ(result.applied.dpiCodes, (std::array<std::uint8_t, 4>{1, 4, 9, 15}));
    EXPECT_EQ(result.applied.ledMode, 1);
}

TEST_F(ApplySettingsTest, FlagsFollowEachApply) {
    DeviceSettings s = DefaultSettings(0);
    s.buttonFunction[3] = 15;
    s.buttonFunction[4] = 14;
    s.buttonFunction[5] = 41;
    SentSettings r = Apply(s);
    EXPECT_TRUE(r.applied.dpiMirrorFlags[3]);
    EXPECT_TRUE(r.applied.rateCycleFlags[4]);
    EXPECT_FALSE(r.applied.dpiMirrorFlags[5]);
    EXPECT_FALSE(r.applied.rateCycleFlags[5]);
    // buttonFunction[5] is sent in the report with b2 = 8, so ButtonAction(8) reads what function
    // 41 was sent as, which is 0.
    EXPECT_EQ(mouse.ButtonAction(8), 0) << "a macro button is reported to the host";

    // The flags come from each apply rather than piling up: changing button 3 clears its flag, and
    // that button is the one sent with b2 = 5.
    s.buttonFunction[3] = 2;
    r = Apply(s);
    EXPECT_FALSE(r.applied.dpiMirrorFlags[3]);
    EXPECT_EQ(mouse.ButtonAction(5), 2);
}

TEST_F(ApplySettingsTest, DesktopFollowsTheSpeedSteps) {
    // Speed steps 0, 5 and 9 must give desktop speeds of 1, 10 and 18.
    const std::pair<int, int> cases[] = {{0, 1}, {5, 10}, {9, 18}};
    for (auto [step, speed] : cases) {
        DeviceSettings s = DefaultSettings(0);
        s.dpiSpeed = static_cast<std::uint8_t>(step);
        Apply(s);
        EXPECT_EQ(desktop.PointerSpeed(), speed) << step;
    }
    EXPECT_EQ(desktop.WheelScrollLines(), 3) << "wheelSpeed 2 is three lines";

    desktop.Forget();
    // The count is taken after Forget, so the check covers only the apply that follows.
    const auto setsBefore = desktop.pointerSets().size();
    Apply(DefaultSettings(0));
    EXPECT_EQ(desktop.pointerSets().size(), setsBefore) << "an unreadable setting is not set";
}

// What the mouse is sent for values out of their range: the settings' clamped views, and
// the low byte of the wheel status. Only each command's own bytes are compared.
TEST_F(ApplySettingsTest, ValuesOutOfRangeAreSentClamped) {
    struct Case {
        const char* what;
        void (*edit)(DeviceSettings&);
        std::size_t report;  // of the fourteen
        Bytes own;           // b0 up to the command's last byte
    };
    // Report indexes: 7 is wheel status, 8 to 11 are DPI levels, 12 is LED and 13 is fire time.
    // Fire time 5000 is sent as 300's 0x25 and -40 as 0, LED mode 255 as mode 3's 0x17, and wheel
    // status 0x101 as its low byte 0x01.
    const Case cases[] = {
        {"DPI level above 3, value above the table, some levels off",
         [](DeviceSettings& s) {
             // The level is clamped to 3, giving 0x43 in report 9; dpiSet 15 goes out as code 0xF,
             // and enabled {1, 0, 1, 0} gives mask 0x05.
             s.dpiLevel = 9;
             s.dpiSet = {2, 15, 0, 0};
             s.dpiSetEnabled = {1, 0, 1, 0};
         },
         9,
         {0x07, 0x09, 0x43, 0xF9, 0x05}},
        {"DPI level below 0",
         [](DeviceSettings& s) {
             // The level is clamped to 0, giving 0x40 in report 8, where dpiSet 2 goes out as code
             // 3, so b3 is 0x38.
             s.dpiLevel = -4;
             s.dpiSet = {2, 15, 0, 0};
             s.dpiSetEnabled = {1, 0, 1, 0};
         },
         8,
         {0x07, 0x09, 0x40, 0x38, 0x05}},
        {"fire time above 300",
         [](DeviceSettings& s) { s.fireTime = 5000; },
         13,
         {0x07, 0x12, 0x00, 0x25}},
        {"fire time below 0",
         [](DeviceSettings& s) { s.fireTime = -40; },
         13,
         {0x07, 0x12, 0x00, 0x00}},
        {"LED mode above 3",
         [](DeviceSettings& s) { s.ledStatus = 255; },
         12,
         {0x07, 0x13, 0x7F, 0x17}},
        {"wheel status above a byte",
         [](DeviceSettings& s) { s.wheelStatus = 0x101; },
         7,
         {0x07, 0x11, 0x01, 0x00}},
    };
    for (const Case& c : cases) {
        DeviceSettings s = DefaultSettings(0);
        c.edit(s);
        Apply(s);
        const std::vector<Bytes> reports = mouse.FeatureReports();
        ASSERT_EQ(reports.size(), 14u) << c.what;
        // Only b0 up to the command's last byte is compared, so bytes carried over from earlier
        // reports cannot fail a case.
        EXPECT_EQ(Bytes(reports[c.report].begin(), reports[c.report].begin() + c.own.size()), c.own)
            << c.what;
    }
}

TEST_F(ApplySettingsTest, WithoutAMouseTheDesktopStillChanges) {
    // With the mouse unplugged after the search, no report goes out and sendError is set, yet
    // dpiSpeed 0 still sets the desktop pointer speed to 1.
    mouse.Unplug();
    DeviceSettings s = DefaultSettings(0);
    s.dpiSpeed = 0;
    const SentSettings r = Apply(s);
    EXPECT_EQ(r.reportsSent, 0);
    EXPECT_FALSE(r.sendError.empty());
    EXPECT_EQ(desktop.PointerSpeed(), 1);
}

}  // namespace
}  // namespace trq::driver
