#pragma once

// Recording a user macro from the keyboard. While recording, the whole keyboard is grabbed
// by the window, so every key goes to the recorder and no other program (nor any widget of
// this one) receives it; each key becomes a step of the target macro at once. The grab is
// released whichever way recording ends: Stop, a limit, the window hidden or minimised,
// the window or this object going away (Exit Driver, unplug and termination signals all
// close the window), so the user is never left without a keyboard.

#include <QObject>
#include <QPointer>
#include <chrono>
#include <functional>
#include <memory>

#include "driver/MouseDriver.h"
#include "macros/MacroRecord.h"
#include "macros/MacroRecorder.h"

class QKeyEvent;
class QTimer;
class QWidget;

namespace trq::app {

class KeyboardGrab;

class MacroRecording : public QObject {
    Q_OBJECT

  public:
    // `driver` must outlive this object. `now` is the monotonic time source (tests inject
    // one; steady_clock by default).
    explicit MacroRecording(driver::MouseDriver& driver,
                            std::function<std::chrono::steady_clock::time_point()> now = {},
                            QObject* parent = nullptr);
    ~MacroRecording() override;  // stops (and releases the grab) when still recording

    MacroRecording(const MacroRecording&) = delete;
    MacroRecording& operator=(const MacroRecording&) = delete;

    // Starts recording into user macro `macroIndex` (0..macroCount-1 of the core's table):
    // the core starts its recording (MouseDriver::StartRecording: the macro is emptied to its
    // name, repeat mode 0 and repeat count 1, and made the current macro; while recording, a
    // button press plays nothing of it); the keyboard is grabbed for `window`. Emits
    // Changed(). False (nothing changed) when already recording or when `macroIndex` is not
    // a macro in use. When the grab is refused (another program holds the keyboard)
    // recording still runs and keys reach it while the window has the focus; GrabHeld()
    // tells.
    bool Start(QWidget& window, int macroIndex);
    // Ends recording: the grab is released and the recorded steps (stepCount = the steps
    // recorded) are stored into the target macro through the core (memory only; saving
    // writes the file), unless the core ended the recording meanwhile (the macros were
    // replaced: the steps belong to none of them). Emits Stopped(). Does nothing when not
    // recording.
    void Stop();
    // Follows the core: when it ended this recording (an import, a reset or the language
    // switch replaced the macros, whoever asked for it), the keyboard is given back and
    // nothing is stored; emits Stopped(). Nothing while the core's recording runs. Call it on
    // every Macros notice.
    void FollowCore();

    bool Active() const;
    bool GrabHeld() const;
    int TargetMacro() const;  // -1 when not recording
    // Down and up steps recorded since Start (kept after Stop until the next Start).
    int PressCount() const;
    int ReleaseCount() const;
    // The record as recorded so far, its stepCount the steps recorded: what the step list
    // shows while recording (the core's copy gets the steps at Stop).
    macros::MacroRecord Record() const;

    // One key event (press or release) as the window receives it. True when it was taken
    // (recording: no widget may act on it); false when not recording. The key is known by
    // its X keycode (nativeScanCode). Auto-repeat is dropped, whether the toolkit marks it
    // or not: a release carrying a timestamp is recorded only once the next key event shows
    // it is no repeat (a press of the same key with the same timestamp), or after
    // kReleaseWait without one, or at Stop; its delay is still measured from when it came.
    bool HandleKeyEvent(const QKeyEvent& event);

    // Long enough for the press that X sends together with a repeat's release to arrive.
    static constexpr std::chrono::milliseconds kReleaseWait{100};

  signals:
    // A step was recorded (the counters moved: repaint them, append to the step list).
    void Changed();
    // Recording ended (Stop, or the window hidden, minimised or gone).
    void Stopped();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Stop without the signal (the destructor: whoever listens may be gone). True when a
    // recording ended.
    bool End();
    // Records the release held back, if any (the wait is over).
    void FlushRelease();

    driver::MouseDriver& driver_;
    macros::MacroRecorder recorder_;
    driver::MouseDriver::RecordingTicket ticket_;  // while Active()
    std::unique_ptr<KeyboardGrab> grab_;
    QPointer<QWidget> window_;
    QMetaObject::Connection windowGone_;
    QTimer* releaseWait_;
};

}  // namespace trq::app
