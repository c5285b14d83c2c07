/*
 * Tests three separate platform decisions: which desktop settings backend fits the session, how a
 * 1 to 20 pointer speed maps to and from an X11 acceleration fraction, and when starting on device
 * plug counts as installed. The last one uses a fixture that builds a fake manager socket and fake
 * udev and unit folders in a temporary directory. Each test then varies one piece of that setup.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "platform/Autostart.h"
#include "platform/DesktopSettingsFactory.h"
#include "tests/support/TempDir.h"

namespace trq::platform {
namespace {

// The first two fields of DesktopFacts are the desktop name list and the session type. The sway
// case shows that the third flag alone marks Wayland. The last case shows that with both flags
// false the backend is Gnome.
TEST(DesktopBackendChoice, GnomeByNameOtherX11SessionsByTheXServerWaylandLeftAlone) {
    struct Case {
        const char* what;
        DesktopFacts facts;
        DesktopBackend backend;
    };
    // GNOME must be a whole item of the colon-separated list, matched in any case, so
    // "GNOME-Flashback" falls to X11. Wayland by the flag or by the session type, in any case,
    // gives None unless the desktop is GNOME.
    const Case cases[] = {
        {"GNOME on Wayland", {"GNOME", "wayland", true, true}, DesktopBackend::Gnome},
        {"Ubuntu's GNOME on X11", {"ubuntu:GNOME", "x11", false, true}, DesktopBackend::Gnome},
        {"GNOME named second, any case",
         {"Budgie:gnome", "x11", false, true},
         DesktopBackend::Gnome},
        {"a name that only contains GNOME",
         {"GNOME-Flashback", "x11", false, true},
         DesktopBackend::X11},
        {"KDE on X11", {"KDE", "x11", false, true}, DesktopBackend::X11},
        {"Xfce on X11", {"XFCE", "x11", false, true}, DesktopBackend::X11},
        {"a bare X server", {"", "", false, true}, DesktopBackend::X11},
        {"KDE on Wayland with XWayland", {"KDE", "wayland", true, true}, DesktopBackend::None},
        {"sway: WAYLAND_DISPLAY alone", {"sway", "", true, true}, DesktopBackend::None},
        {"Wayland told by the session type alone",
         {"", "Wayland", false, true},
         DesktopBackend::None},
        {"nothing known (a console, a service)", {"", "", false, false}, DesktopBackend::Gnome},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChooseDesktopBackend(c.facts), c.backend) << c.what;
    }
}

TEST(X11Acceleration, NeutralIsTheServersDefaultAndEverySpeedReadsBack) {
    // Speed 10 maps to 2/1, and the ends are 1/16 and 7/1. Speeds outside 1 to 20 are clamped to
    // the nearest end.
    EXPECT_EQ(X11AccelerationFromPointerSpeed(10), (X11Acceleration{2, 1}));
    EXPECT_EQ(X11AccelerationFromPointerSpeed(1), (X11Acceleration{1, 16}));
    EXPECT_EQ(X11AccelerationFromPointerSpeed(20), (X11Acceleration{7, 1}));
    EXPECT_EQ(X11AccelerationFromPointerSpeed(-3), X11AccelerationFromPointerSpeed(1));
    EXPECT_EQ(X11AccelerationFromPointerSpeed(99), X11AccelerationFromPointerSpeed(20));
    double previous = 0;
    // Each speed must give a strictly larger ratio than the one before and must read back as the
    // same speed. This makes the two functions exact inverses over 1 to 20.
    for (int speed = 1; speed <= 20; ++speed) {
        const X11Acceleration a = X11AccelerationFromPointerSpeed(speed);
        const double ratio = static_cast<double>(a.numerator) / a.denominator;
        EXPECT_GT(ratio, previous) << "faster with every step, speed " << speed;
        previous = ratio;
        EXPECT_EQ(PointerSpeedFromX11Acceleration(a.numerator, a.denominator), speed);
    }
    // The user's own fractions read as the nearest speed.
    EXPECT_EQ(PointerSpeedFromX11Acceleration(4, 2), 10);
    // A ratio above the largest one reads as 20, and 0 reads as 1. A zero denominator gives
    // nullopt instead of a division.
    EXPECT_EQ(PointerSpeedFromX11Acceleration(10, 1), 20);
    EXPECT_EQ(PointerSpeedFromX11Acceleration(0, 1), 1);
    EXPECT_EQ(PointerSpeedFromX11Acceleration(1, 0), std::nullopt);
}

// Each test gets a fresh temporary tree in which everything required is present: a socket at the
// manager path, the rule in the second udev folder and the unit in the second unit folder. This
// lets each check remove or override one piece.
class PlugStartTest : public ::testing::Test {
  protected:
    PlugStartTest() {
        for (const char* folder :
             {"run/systemd", "udev-etc", "udev-lib", "units-home", "units-lib"}) {
            std::filesystem::create_directories(dir / folder);
        }
        places.managerSocket = dir / "run" / "systemd" / "private";
        places.udevRuleFolders = {dir / "udev-etc", dir / "udev-lib"};
        places.userUnitFolders = {dir / "units-home", dir / "units-lib"};
        // The sane set-up: a listening manager, the rule and the unit installed.
        ListenAt(places.managerSocket);
        test::WriteBytes(dir / "udev-lib" / "70-trq-gmouse.rules", kRule);
        // The unit's contents only need to be non-empty here, because an empty file in the user
        // folder counts as masked.
        test::WriteBytes(dir / "units-lib" / kPlugStartUnit, "[Service]\nExecStart=/x\n");
    }
    ~PlugStartTest() override {
        // The socket descriptor is closed here. The socket file goes with the temporary directory.
        if (socket_ >= 0) ::close(socket_);
    }

    // Binding creates a socket file at the path, which is what a socket is checked for. strncpy
    // copies at most sun_path − 1 bytes, so the zeroed address keeps its terminator.
    void ListenAt(const std::filesystem::path& path) {
        socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
        ASSERT_EQ(::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0)
            << path;
    }

    // The rule tags hidraw devices for systemd and asks for the unit as a user service. A rule
    // without these parts must not count as installed.
    static constexpr char kRule[] =
        "KERNEL==\"hidraw*\", TAG+=\"systemd\", ENV{SYSTEMD_USER_WANTS}+=\"trq-gmouse.service\"\n";
    test::TempDir dir;
    PlugStartPlaces places;
    int socket_ = -1;
};

TEST_F(PlugStartTest, NeedsTheManagerTheRuleAndAnUnmaskedUnit) {
    EXPECT_TRUE(PlugStartInstalled(places));

    PlugStartPlaces noManager = places;
    noManager.managerSocket = dir / "run" / "systemd" / "missing";
    EXPECT_FALSE(PlugStartInstalled(noManager)) << "no systemd user manager";

    PlugStartPlaces notASocket = places;
    // Points the manager path at an existing regular file to show that existence alone is not
    // enough.
    notASocket.managerSocket = dir / "udev-lib" / "70-trq-gmouse.rules";
    EXPECT_FALSE(PlugStartInstalled(notASocket)) << "a file is no manager";

    // A rule in /etc overrides the packaged one of the same name: an old rule without the
    // systemd tag there means no start on plug.
    test::WriteBytes(dir / "udev-etc" / "70-trq-gmouse.rules",
                     "KERNEL==\"hidraw*\", TAG+=\"uaccess\"\n");
    // The same-named rule in the first folder hides the complete one in the second.
    EXPECT_FALSE(PlugStartInstalled(places)) << "the overriding rule lacks the unit";
    std::filesystem::remove(dir / "udev-etc" / "70-trq-gmouse.rules");

    // The user's own folder comes first: masking there (a link to /dev/null, or an empty
    // file) turns the start on plug off.
    std::filesystem::create_symlink("/dev/null", dir / "units-home" / kPlugStartUnit);
    // The user unit folder is searched first. A link to /dev/null there or an empty file hides the
    // unit in the later folder.
    EXPECT_FALSE(PlugStartInstalled(places)) << "masked by a link to /dev/null";
    std::filesystem::remove(dir / "units-home" / kPlugStartUnit);
    test::WriteBytes(dir / "units-home" / kPlugStartUnit, "");
    EXPECT_FALSE(PlugStartInstalled(places)) << "masked by an empty file";
    std::filesystem::remove(dir / "units-home" / kPlugStartUnit);

    std::filesystem::remove(dir / "units-lib" / kPlugStartUnit);
    EXPECT_FALSE(PlugStartInstalled(places)) << "no unit installed";
}

}  // namespace
}  // namespace trq::platform
