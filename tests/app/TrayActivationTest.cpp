#include <gtest/gtest.h>

#include "app/TrayIcon.h"

namespace trq::app {
namespace {

TEST(TrayActivation, ShowsOnADoubleClickAndOnASingleActivationOnlyFromAStatusNotifierHost) {
    struct Case {
        QSystemTrayIcon::ActivationReason reason;
        bool statusNotifierHost;
        bool shows;
    };
    for (const Case& c : {
             // XEmbed (trayer, tint2): a press is Trigger, the second press DoubleClick.
             Case{QSystemTrayIcon::Trigger, false, false},
             Case{QSystemTrayIcon::DoubleClick, false, true},
             // StatusNotifierItem (LXQt, KDE, Xfce's and GNOME's indicators): Activate only.
             Case{QSystemTrayIcon::Trigger, true, true},
             Case{QSystemTrayIcon::DoubleClick, true, true},
             Case{QSystemTrayIcon::Context, true, false},
             Case{QSystemTrayIcon::MiddleClick, true, false},
             Case{QSystemTrayIcon::Context, false, false},
         }) {
        EXPECT_EQ(ActivationShowsWindow(c.reason, c.statusNotifierHost), c.shows)
            << c.reason << " " << c.statusNotifierHost;
    }
}

}  // namespace
}  // namespace trq::app
