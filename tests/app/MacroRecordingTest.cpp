// The recorder object on the off-screen platform: key events as the display delivers them
// (X keycodes in nativeScanCode), what they record into the core's macro, what the widgets
// see of them, and every way a recording ends giving the keyboard back.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/MacroRecording.h"
#include "base/Notifier.h"
#include "device/VirtualMouse.h"
#include "driver/MouseDriver.h"
#include "macros/KeyTables.h"
#include "macros/MacroFile.h"
#include "settings/DesktopSettings.h"
#include "tests/support/TempDir.h"

namespace trq::app {
namespace {

using namespace std::chrono_literals;

class SilentNotifier final : public base::Notifier {
  public:
    void ShowMessage(std::string_view) override {}
};

// X keycodes of a US keyboard.
constexpr quint32 kShiftL = 50;
constexpr quint32 kShiftR = 62;
constexpr quint32 kA = 38;
constexpr quint32 kEscape = 9;
constexpr quint32 kEnter = 36;
constexpr quint32 kMute = 121;  // no macro step can hold it

// A window with a line edit holding the focus, and a core with two user macros, "one" holding
// an old step and "two" (current); the recorder's clock is moved by hand.
class MacroRecordingTest : public ::testing::Test {
  protected:
    MacroRecordingTest() {
        driver::DriverServices services;
        services.paths.moduleFolder = home.path();
        services.transport = &mouse;
        services.desktop = &desktop;
        services.notifier = &notifier;
        services.clock = &clock;
        driver = std::make_unique<driver::MouseDriver>(std::move(services));

        macros::UserMacroTable& table = initialMacros;
        for (int i = 0; i < 2; ++i)
            table.records[static_cast<std::size_t>(i)] = macros::EmptyMacro();
        macros::SetMacroName(table.records[0], u"one");
        table.records[0].keys[0] = {4, macros::kActionDown};
        table.records[0].stepCount = 1;
        table.records[0].repeatMode = 1;
        macros::SetRepeatCount(table.records[0], 7);
        macros::SetMacroName(table.records[1], u"two");
        table.macroCount = 2;
        table.currentMacro = 1;
        driver->SetUserMacros(table);

        recording = std::make_unique<MacroRecording>(*driver, [this] { return now; });
        window = std::make_unique<QWidget>();
        edit = new QLineEdit(window.get());
        (new QVBoxLayout(window.get()))->addWidget(edit);
        window->show();
        edit->setFocus();
        QApplication::processEvents();
    }

    // Delivers a key as the display would, to the widget with the focus.
    // `stamp`: the display's time of the event (0: none).
    void Key(QEvent::Type type, quint32 keycode, bool autoRepeat = false,
             std::chrono::milliseconds after = 0ms, quint64 stamp = 0) {
        now += after;
        QKeyEvent event(type, Qt::Key_A, Qt::NoModifier, keycode, 0, 0, QStringLiteral("a"),
                        autoRepeat);
        event.setTimestamp(stamp);
        QApplication::sendEvent(edit ? static_cast<QWidget*>(edit) : window.get(), &event);
    }
    void Press(quint32 keycode, std::chrono::milliseconds after = 0ms) {
        Key(QEvent::KeyPress, keycode, false, after);
    }
    void Release(quint32 keycode, std::chrono::milliseconds after = 0ms) {
        Key(QEvent::KeyRelease, keycode, false, after);
    }

    // "NAME/down|up/delay" of each step of user macro `index` in the core.
    std::vector<std::string> StoredSteps(int index) {
        const macros::MacroRecord record =
            driver->UserMacros().records[static_cast<std::size_t>(index)];
        std::vector<std::string> steps;
        for (int i = 0; i < record.stepCount; ++i) {
            const macros::MacroKey key = record.keys[static_cast<std::size_t>(i)];
            steps.push_back(std::string(macros::KeyName(key.code)) +
                            (key.action == macros::kActionDown ? "/down/" : "/up/") +
                            std::to_string(macros::StepDelay(record, i)));
        }
        return steps;
    }

    test::TempDir home;
    macros::UserMacroTable initialMacros;
    device::VirtualMouse mouse;
    settings::RecordingDesktopSettings desktop;
    SilentNotifier notifier;
    device::SteadyPlaybackClock clock;
    std::unique_ptr<driver::MouseDriver> driver;
    std::chrono::steady_clock::time_point now{};
    std::unique_ptr<MacroRecording> recording;
    std::unique_ptr<QWidget> window;
    QPointer<QLineEdit> edit;
};

// Shift + A with A held (X auto-repeat), Escape, Enter and a right Shift: each key is a step
// named by its place, no widget hears any of it, and the window stays.
TEST_F(MacroRecordingTest, KeysBecomeStepsAndReachNoWidget) {
    QSignalSpy changed(recording.get(), &MacroRecording::Changed);
    ASSERT_TRUE(recording->Start(*window, 1));
    EXPECT_TRUE(recording->Active());
    EXPECT_EQ(recording->TargetMacro(), 1);

    Press(kShiftL, 100ms);
    Press(kA, 50ms);
    for (int i = 0; i < 10; ++i) {
        Key(QEvent::KeyRelease, kA, true, 30ms);
        Key(QEvent::KeyPress, kA, true);
    }
    Release(kA, 20ms);
    Release(kShiftL, 10ms);
    Press(kMute, 5ms);
    Release(kMute, 5ms);
    Press(kEscape, 10ms);
    Release(kEscape, 10ms);
    Press(kEnter, 10ms);
    Release(kEnter, 10ms);
    Press(kShiftR, 10ms);
    Key(QEvent::KeyPress, 0, false, 1ms);  // a key without a keycode names no place
    Release(kShiftR, 10ms);

    EXPECT_EQ(recording->PressCount(), 5);
    EXPECT_EQ(recording->ReleaseCount(), 5);
    EXPECT_EQ(recording->Record().stepCount, 10);
    EXPECT_EQ(changed.count(), 1 + 10);  // the start, then each step
    EXPECT_EQ(StoredSteps(1), std::vector<std::string>{}) << "the core's macro gets them at Stop";

    recording->Stop();
    EXPECT_EQ(StoredSteps(1),
              (std::vector<std::string>{"LSHIFT/down/50", "A/down/320", "A/up/10", "LSHIFT/up/20",
                                        "ESCAPE/down/10", "ESCAPE/up/10", "RETURN/down/10",
                                        "RETURN/up/10", "RSHIFT/down/11", "RSHIFT/up/30"}));
    EXPECT_EQ(edit->text(), QString());
    EXPECT_TRUE(window->isVisible());

    const macros::UserMacroTable table = driver->UserMacros();
    EXPECT_EQ(macros::MacroName(table.records[1]), u"two");
    EXPECT_EQ(macros::RepeatCount(table.records[1]), 1);
    EXPECT_EQ(table.currentMacro, 1);

    // Afterwards keys are the widgets' again.
    Press(kA);
    EXPECT_EQ(edit->text(), QStringLiteral("a"));
}

// A key held past the repeat delay, as X delivers it: the first repeat's release and press
// carry the release's time but no auto-repeat mark, the later pairs are marked. One press and
// one release, the release waiting for what follows it.
TEST_F(MacroRecordingTest, AHeldKeyIsOnePressEvenWhenItsFirstRepeatIsUnmarked) {
    ASSERT_TRUE(recording->Start(*window, 1));
    QSignalSpy changed(recording.get(), &MacroRecording::Changed);
    Key(QEvent::KeyPress, kA, false, 100ms, 5000);
    Key(QEvent::KeyRelease, kA, false, 660ms, 5660);
    Key(QEvent::KeyPress, kA, false, 0ms, 5660);
    for (quint64 stamp : {5700, 5740}) {
        Key(QEvent::KeyRelease, kA, true, 40ms, stamp);
        Key(QEvent::KeyPress, kA, true, 0ms, stamp);
    }
    Key(QEvent::KeyRelease, kA, false, 460ms, 6200);
    EXPECT_EQ(recording->PressCount(), 1);
    EXPECT_EQ(recording->ReleaseCount(), 0) << "the release waits for the next event";
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(edit->text(), QString());

    recording->Stop();
    EXPECT_EQ(recording->ReleaseCount(), 1);
    EXPECT_EQ(StoredSteps(1), (std::vector<std::string>{"A/down/1200", "A/up/30"}));
}

// With no key after it, a release is recorded after a short wait, timed from when it came.
TEST_F(MacroRecordingTest, AReleaseWithNothingAfterItIsRecordedAfterAShortWait) {
    ASSERT_TRUE(recording->Start(*window, 1));
    QSignalSpy changed(recording.get(), &MacroRecording::Changed);
    Key(QEvent::KeyPress, kA, false, 10ms, 1000);
    Key(QEvent::KeyRelease, kA, false, 80ms, 1080);
    EXPECT_EQ(recording->ReleaseCount(), 0);
    EXPECT_TRUE(QTest::qWaitFor([this] { return recording->ReleaseCount() == 1; }, 10000));
    EXPECT_EQ(changed.count(), 2);
    Key(QEvent::KeyPress, kEscape, false, 220ms, 1300);
    recording->Stop();
    EXPECT_EQ(StoredSteps(1),
              (std::vector<std::string>{"A/down/80", "A/up/220", "ESCAPE/down/30"}));
}

// Recording into a macro empties it to its name; repeat mode off, repeat count 1.
TEST_F(MacroRecordingTest, RecordingReplacesTheWholeMacro) {
    ASSERT_TRUE(recording->Start(*window, 0));
    macros::MacroRecord emptied = macros::EmptyMacro();
    macros::SetMacroName(emptied, u"one");
    macros::SetRepeatCount(emptied, 1);
    EXPECT_EQ(driver->UserMacros().records[0], emptied) << "emptied as the recording starts";
    EXPECT_EQ(driver->UserMacros().currentMacro, 0);
    Press(kA, 10ms);
    Release(kA, 40ms);
    recording->Stop();

    macros::MacroRecord expected = macros::EmptyMacro();
    macros::SetMacroName(expected, u"one");
    macros::SetRepeatCount(expected, 1);
    expected.stepCount = 2;
    expected.keys[0] = {4, macros::kActionDown};
    expected.keys[1] = {4, macros::kActionUp};
    macros::SetStepDelay(expected, 0, 40);
    macros::SetStepDelay(expected, 1, 30);
    EXPECT_EQ(driver->UserMacros().records[0], expected);
}

TEST_F(MacroRecordingTest, StartRefusedOutsideTheMacrosOrWhileRecording) {
    for (int index : {-1, 2, 12})
        EXPECT_FALSE(recording->Start(*window, index)) << index;
    EXPECT_FALSE(recording->Active());
    EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);

    ASSERT_TRUE(recording->Start(*window, 0));
    EXPECT_FALSE(recording->Start(*window, 1));
    EXPECT_EQ(recording->TargetMacro(), 0);
}

// Whichever way it ends, the keyboard is given back, the steps are kept, and (but for the
// recorder going away, when nobody may be listening) Stopped is told once.
TEST_F(MacroRecordingTest, EveryWayOutGivesTheKeyboardBackAndKeepsTheSteps) {
    struct Case {
        const char* what;
        std::function<void()> end;
        bool toldStopped;
    };
    const Case cases[] = {
        {"stop", [this] { recording->Stop(); }, true},
        {"stop twice",
         [this] {
             recording->Stop();
             recording->Stop();
         },
         true},
        {"hide", [this] { window->hide(); }, true},
        {"minimise", [this] { window->showMinimized(); }, true},
        {"close", [this] { window->close(); }, true},
        {"the window destroyed", [this] { window.reset(); }, true},
        {"the recorder destroyed", [this] { recording.reset(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!window) window = std::make_unique<QWidget>();
        window->showNormal();
        QApplication::processEvents();
        if (!recording)
            recording = std::make_unique<MacroRecording>(*driver, [this] { return now; });
        QSignalSpy stopped(recording.get(), &MacroRecording::Stopped);
        ASSERT_TRUE(recording->Start(*window, 1));
        EXPECT_NE(QWidget::keyboardGrabber(), nullptr);
        Press(kA, 10ms);

        c.end();
        QApplication::processEvents();
        EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
        if (recording) {
            EXPECT_FALSE(recording->Active());
            EXPECT_EQ(stopped.count(), c.toldStopped ? 1 : 0);
        }
        EXPECT_EQ(StoredSteps(1), std::vector<std::string>{"A/down/0"});
        driver->SetUserMacros(initialMacros);
    }
}

// The tool imports other macros while a recording runs: the core ends the recording. Whether
// the window hears of it first (the Macros notice) or the user stops first, the keyboard
// comes back and none of the imported macros gets the recorded steps.
TEST_F(MacroRecordingTest, MacrosReplacedUnderARecordingGetNoneOfItsSteps) {
    macros::UserMacroTable imported = initialMacros;
    macros::SetMacroName(imported.records[0], u"imported one");
    macros::SetMacroName(imported.records[1], u"imported two");
    const std::filesystem::path file = home / "other.dat";
    ASSERT_TRUE(macros::SaveUserMacros(file, imported).ok());
    for (const bool heardFirst : {true, false}) {
        SCOPED_TRACE(heardFirst ? "the notice first" : "Stop first");
        driver->SetUserMacros(initialMacros);
        QSignalSpy stopped(recording.get(), &MacroRecording::Stopped);
        ASSERT_TRUE(recording->Start(*window, 1));
        Press(kA, 10ms);
        ASSERT_TRUE(driver->ImportMacros(file, driver::ImportTarget::Files).read.ok());
        if (heardFirst) {
            recording->FollowCore();
        } else {
            recording->Stop();
        }
        EXPECT_FALSE(recording->Active());
        EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
        EXPECT_EQ(stopped.count(), 1);
        EXPECT_EQ(driver->UserMacros().records[1], imported.records[1]);
        recording->FollowCore();
        EXPECT_EQ(stopped.count(), 1) << "told once";

        edit->clear();
        Press(kA);
        EXPECT_EQ(edit->text(), QStringLiteral("a")) << "keys are the widgets' again";
    }
}

// Showing the window again, or un-minimising it, does not restart a recording.
TEST_F(MacroRecordingTest, KeysAfterAnEndedRecordingAreNotTaken) {
    ASSERT_TRUE(recording->Start(*window, 1));
    window->hide();
    window->show();
    QApplication::processEvents();
    Press(kA);
    EXPECT_EQ(recording->Record().stepCount, 0);
    EXPECT_EQ(edit->text(), QStringLiteral("a"));
}

}  // namespace
}  // namespace trq::app
