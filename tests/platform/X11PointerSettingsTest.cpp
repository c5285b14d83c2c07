// Run on an X server of its own (xvfb-run): the X server's pointer acceleration, as
// `xset q` shows it, follows the pointer speed and comes back as it was.

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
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

// Gives the X server's XTEST pointer the property that the libinput X driver gives its
// pointers, so that it stands for one (Xvfb has no libinput pointers of its own).
class StandInLibinputPointer {
  public:
    StandInLibinputPointer() : connection_(xcb_connect(nullptr, nullptr)) {
        free(xcb_input_xi_query_version_reply(
            connection_, xcb_input_xi_query_version(connection_, 2, 0), nullptr));
        xcb_input_xi_query_device_reply_t* devices = xcb_input_xi_query_device_reply(
            connection_, xcb_input_xi_query_device(connection_, XCB_INPUT_DEVICE_ALL), nullptr);
        for (auto it = xcb_input_xi_query_device_infos_iterator(devices); it.rem > 0;
             xcb_input_xi_device_info_next(&it)) {
            if (it.data->type == XCB_INPUT_DEVICE_TYPE_SLAVE_POINTER) device_ = it.data->deviceid;
        }
        free(devices);
        property_ = Atom("libinput Accel Speed");
        float_ = Atom("FLOAT");
    }
    ~StandInLibinputPointer() { xcb_disconnect(connection_); }

    bool Set(float speed) {
        xcb_generic_error_t* error = xcb_request_check(
            connection_,
            xcb_input_xi_change_property_checked(connection_, device_, XCB_PROP_MODE_REPLACE, 32,
                                                 property_, float_, 1, &speed));
        free(error);
        return device_ != 0 && error == nullptr;
    }
    std::optional<float> Speed() {
        xcb_input_xi_get_property_reply_t* reply = xcb_input_xi_get_property_reply(
            connection_,
            xcb_input_xi_get_property(connection_, device_, 0, property_, float_, 0, 1), nullptr);
        std::optional<float> speed;
        if (reply != nullptr && reply->num_items == 1) {
            float value = 0;
            std::memcpy(&value, xcb_input_xi_get_property_items(reply), sizeof value);
            speed = value;
        }
        free(reply);
        return speed;
    }

  private:
    xcb_atom_t Atom(const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection_,
            xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        free(reply);
        return atom;
    }

    xcb_connection_t* connection_;
    xcb_input_device_id_t device_ = 0;
    xcb_atom_t property_ = XCB_ATOM_NONE;
    xcb_atom_t float_ = XCB_ATOM_NONE;
};

TEST_F(X11PointerSettings, LibinputPointersGetTheSpeedOnGnomesScaleAndTheirOwnBack) {
    StandInLibinputPointer pointer;
    ASSERT_TRUE(pointer.Set(0.25F)) << "the user's own libinput speed";
    ASSERT_EQ(std::system("xset m 2/1 4"), 0);

    auto desktop = MakeSystemDesktopSettings();
    EXPECT_TRUE(desktop->SetPointerSpeed(20));
    EXPECT_EQ(pointer.Speed(), 1.0F);
    EXPECT_EQ(XsetAcceleration(), "7/1 4") << "the core fraction follows as well";
    EXPECT_TRUE(desktop->SetPointerSpeed(1));
    EXPECT_EQ(pointer.Speed(), -1.0F);
    EXPECT_TRUE(desktop->SetPointerSpeed(10));
    EXPECT_FLOAT_EQ(*pointer.Speed(), static_cast<float>(GnomeSpeedFromPointerSpeed(10)));

    EXPECT_TRUE(desktop->RestorePointerSpeed());
    EXPECT_EQ(pointer.Speed(), 0.25F);
    EXPECT_EQ(XsetAcceleration(), "2/1 4");
}

}  // namespace
}  // namespace trq::platform
