// Run on an X server of its own (xvfb-run): the X server's pointer acceleration, as
// `xset q` shows it, follows the pointer speed and comes back as it was.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/DesktopSettingsFactory.h"

namespace trq::platform {
namespace {

// "2/1 4": the acceleration and threshold as `xset q` shows them.
std::string XsetAcceleration() {
    FILE* pipe = ::popen("xset q", "r");
    if (pipe == nullptr) return "no xset";
    std::string text;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        text += buffer;
    ::pclose(pipe);
    const std::size_t at = text.find("acceleration:");
    if (at == std::string::npos) return "no acceleration in: " + text;
    char fraction[32] = {};
    int threshold = -1;
    if (std::sscanf(text.c_str() + at, "acceleration: %31s threshold: %d", fraction, &threshold) !=
        2) {
        return "unreadable: " + text.substr(at, 60);
    }
    return std::string(fraction) + " " + std::to_string(threshold);
}

class X11PointerSettings : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
        // Neither GNOME nor Wayland: the X server's acceleration is chosen.
        ::unsetenv("XDG_CURRENT_DESKTOP");
        ::unsetenv("WAYLAND_DISPLAY");
        ::unsetenv("XDG_SESSION_TYPE");
    }
};

TEST_F(X11PointerSettings, FollowsTheSpeedKeepsTheThresholdAndRestoresTheUsersFraction) {
    ASSERT_EQ(std::system("xset m 5/3 6"), 0);  // the user's own setting, between two speeds
    ASSERT_EQ(XsetAcceleration(), "5/3 6");

    auto desktop = MakeSystemDesktopSettings();
    EXPECT_EQ(desktop->PointerSpeed(), 9) << "5/3 reads as the nearest speed (7/4)";
    EXPECT_TRUE(desktop->SetPointerSpeed(20));
    EXPECT_EQ(XsetAcceleration(), "7/1 6");
    EXPECT_TRUE(desktop->SetPointerSpeed(1));
    EXPECT_EQ(XsetAcceleration(), "1/16 6");
    EXPECT_EQ(desktop->PointerSpeed(), 1);
    EXPECT_FALSE(desktop->WheelScrollLines()) << "X has no wheel lines setting";

    EXPECT_TRUE(desktop->RestorePointerSpeed());
    EXPECT_EQ(XsetAcceleration(), "5/3 6") << "the user's own fraction, not its nearest speed";
    ASSERT_EQ(std::system("xset m 5/4 2"), 0);
    EXPECT_TRUE(desktop->SetPointerSpeed(10));
    EXPECT_TRUE(desktop->RestorePointerSpeed());
    EXPECT_EQ(XsetAcceleration(), "5/3 2")
        << "the fraction from before the first set; the threshold is never the program's";
}

TEST_F(X11PointerSettings, NothingIsTouchedWhenNothingWasSet) {
    ASSERT_EQ(std::system("xset m 5/2 3"), 0);
    auto desktop = MakeSystemDesktopSettings();
    EXPECT_TRUE(desktop->RestorePointerSpeed());
    EXPECT_EQ(XsetAcceleration(), "5/2 3");
}

}  // namespace
}  // namespace trq::platform
