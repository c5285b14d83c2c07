// The recorder's keyboard grab on a real X server (run under xvfb-run with the xcb platform):
// keys typed with xdotool reach the recorder and no other X client while it records, and
// every way a recording ends gives the keyboard back to that client.

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QProcess>
#include <QTest>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

#include "app/MacroRecording.h"
#include "base/Notifier.h"
#include "device/VirtualMouse.h"
#include "driver/MouseDriver.h"
#include "settings/DesktopSettings.h"
#include "tests/support/TempDir.h"

namespace trq::app {
namespace {

using namespace std::chrono_literals;

class SilentNotifier final : public base::Notifier {
  public:
    void ShowMessage(std::string_view) override {}
};

// Another program on the display: one window holding the input focus, counting the keys
// it is sent.
class OtherClient {
  public:
    OtherClient() : connection_(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(connection_) != 0) return;
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        window_ = xcb_generate_id(connection_);
        const std::uint32_t events[] = {XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE};
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 600, 0, 100,
                          100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_EVENT_MASK, events);
        xcb_map_window(connection_, window_);
        Sync();
    }
    ~OtherClient() { xcb_disconnect(connection_); }

    bool Connected() const { return xcb_connection_has_error(connection_) == 0; }

    void TakeFocus() {
        xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_POINTER_ROOT, window_, XCB_CURRENT_TIME);
        Sync();
    }

    // Key presses received since the last call, after a round trip to the server.
    int TakeKeyPresses() {
        Sync();
        int presses = 0;
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            if ((event->response_type & 0x7f) == XCB_KEY_PRESS) ++presses;
            std::free(event);
        }
        return presses;
    }

    // Whether nobody else holds the keyboard: the other client may take it (and gives it
    // back at once).
    bool CanGrabKeyboard() {
        xcb_grab_keyboard_reply_t* reply =
            xcb_grab_keyboard_reply(connection_,
                                    xcb_grab_keyboard(connection_, 0, window_, XCB_CURRENT_TIME,
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                    nullptr);
        const bool granted = reply != nullptr && reply->status == XCB_GRAB_STATUS_SUCCESS;
        std::free(reply);
        if (granted) xcb_ungrab_keyboard(connection_, XCB_CURRENT_TIME);
        Sync();
        return granted;
    }

  private:
    void Sync() {
        std::free(
            xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }

    xcb_connection_t* connection_;
    xcb_window_t window_ = 0;
};

bool Type(const QStringList& keys) {
    QStringList args{"key", "--delay", "0"};
    args += keys;
    return QProcess::execute("xdotool", args) == 0;
}

bool WaitFor(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + 20s;  // a loaded machine
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QTest::qWait(10);
    }
    return true;
}

class KeyboardGrabX11Test : public ::testing::Test {
  protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display (xcb platform)";
        ASSERT_TRUE(other.Connected());
        driver::DriverServices services;
        services.paths.moduleFolder = home.path();
        services.transport = &mouse;
        services.desktop = &desktop;
        services.notifier = &notifier;
        services.clock = &clock;
        driver = std::make_unique<driver::MouseDriver>(std::move(services));
        macros::UserMacroTable table;
        table.records[0] = macros::EmptyMacro();
        table.macroCount = 1;
        driver->SetUserMacros(table);
    }

    void ShowWindow() {
        window = std::make_unique<QWidget>();
        window->setGeometry(50, 50, 200, 150);
        // The other client keeps the focus: only the grab may take its keys.
        window->setAttribute(Qt::WA_ShowWithoutActivating);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        other.TakeFocus();
    }

    // The other client gets a typed key (waiting for it), i.e. nobody holds the keyboard.
    bool OtherClientHearsKeys() {
        other.TakeKeyPresses();
        if (!Type({"b"})) return false;
        return WaitFor([this] { return other.TakeKeyPresses() > 0; });
    }

    test::TempDir home;
    device::VirtualMouse mouse;
    settings::RecordingDesktopSettings desktop;
    SilentNotifier notifier;
    device::SteadyPlaybackClock clock;
    std::unique_ptr<driver::MouseDriver> driver;
    OtherClient other;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<MacroRecording> recording;
};

TEST_F(KeyboardGrabX11Test, WhileRecordingOnlyTheRecorderHearsKeysAndEveryWayOutEndsTheGrab) {
    struct Case {
        const char* what;
        std::function<void()> end;
    };
    const Case cases[] = {
        {"stop", [this] { recording->Stop(); }},
        {"hide", [this] { window->hide(); }},
        {"minimise", [this] { window->showMinimized(); }},
        {"close", [this] { window->close(); }},
        {"the window destroyed", [this] { window.reset(); }},
        {"the recorder destroyed", [this] { recording.reset(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShowWindow();
        ASSERT_TRUE(OtherClientHearsKeys());
        recording = std::make_unique<MacroRecording>(*driver);
        ASSERT_TRUE(recording->Start(*window, 0));
        ASSERT_TRUE(recording->GrabHeld());
        EXPECT_FALSE(other.CanGrabKeyboard());

        // Shift+A with the left Shift, then the right Shift by its keycode (by name xdotool
        // presses the left one), then Escape.
        ASSERT_TRUE(Type({"shift+a", "62", "Escape"}));
        ASSERT_TRUE(WaitFor([this] { return recording->Record().stepCount == 8; }))
            << recording->Record().stepCount;
        const macros::MacroRecord record = recording->Record();
        // xdotool lets go of Shift first.
        const macros::MacroKey expected[] = {{225, 1}, {4, 1},   {225, 2}, {4, 2},
                                             {229, 1}, {229, 2}, {41, 1},  {41, 2}};
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(record.keys[static_cast<std::size_t>(i)], expected[i]) << "step " << i;
        // The server sent the recorder every key: whatever the other client was to get, it has.
        EXPECT_EQ(other.TakeKeyPresses(), 0);

        c.end();
        QApplication::processEvents();
        EXPECT_TRUE(other.CanGrabKeyboard());
        other.TakeFocus();  // a window hidden with the focus leaves it nowhere
        EXPECT_TRUE(OtherClientHearsKeys());
        EXPECT_EQ(driver->UserMacros().records[0].stepCount, 8);
        recording.reset();
        window.reset();
    }
}

}  // namespace
}  // namespace trq::app
