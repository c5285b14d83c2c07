#include "app/MacroRecording.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <utility>

#include "app/KeyboardGrab.h"
#include "driver/MouseDriver.h"
#include "macros/KeyTables.h"

namespace trq::app {

MacroRecording::MacroRecording(driver::MouseDriver& driver,
                               std::function<std::chrono::steady_clock::time_point()> now,
                               QObject* parent)
    : QObject(parent), driver_(driver), recorder_(std::move(now)), releaseWait_(new QTimer(this)) {
    releaseWait_->setSingleShot(true);
    releaseWait_->setInterval(kReleaseWait);
    connect(releaseWait_, &QTimer::timeout, this, &MacroRecording::FlushRelease);
}

MacroRecording::~MacroRecording() {
    End();
}

bool MacroRecording::Start(QWidget& window, int macroIndex) {
    if (Active()) return false;
    const std::optional<driver::MouseDriver::RecordingTicket> ticket =
        driver_.StartRecording(macroIndex);
    if (!ticket) return false;
    ticket_ = *ticket;
    recorder_.Start(macroIndex, driver_.UserMacros().records[static_cast<std::size_t>(macroIndex)]);
    window_ = &window;
    windowGone_ = connect(&window, &QObject::destroyed, this, &MacroRecording::Stop);
    // Every key of the program, whichever widget or pop-up it is for, so none of them acts
    // on it (Escape, Enter and shortcuts included).
    QCoreApplication::instance()->installEventFilter(this);
    grab_ = std::make_unique<KeyboardGrab>(window);
    emit Changed();
    return true;
}

void MacroRecording::Stop() {
    if (End()) emit Stopped();
}

void MacroRecording::FollowCore() {
    // Stop stores nothing then: the core refuses the ended recording's steps.
    if (Active() && !driver_.RecordingRuns(ticket_)) Stop();
}

bool MacroRecording::End() {
    if (!Active()) return false;
    // The keyboard first: whatever happens next, the user has it back.
    grab_.reset();
    releaseWait_->stop();
    QCoreApplication::instance()->removeEventFilter(this);
    disconnect(windowGone_);
    window_ = nullptr;
    const macros::MacroRecord& record = recorder_.Stop();
    // Refused when the core ended the recording: its macro was replaced meanwhile.
    driver_.StoreRecording(ticket_, record);
    return true;
}

bool MacroRecording::Active() const {
    return recorder_.Recording();
}

bool MacroRecording::GrabHeld() const {
    return grab_ != nullptr && grab_->Held();
}

int MacroRecording::TargetMacro() const {
    return Active() ? recorder_.Target() : -1;
}

int MacroRecording::PressCount() const {
    return recorder_.PressCount();
}

int MacroRecording::ReleaseCount() const {
    return recorder_.ReleaseCount();
}

macros::MacroRecord MacroRecording::Record() const {
    macros::MacroRecord record = recorder_.Record();
    record.stepCount = static_cast<std::uint8_t>(recorder_.StepCount());
    return record;
}

bool MacroRecording::HandleKeyEvent(const QKeyEvent& event) {
    if (!Active()) return false;
    // X repeats a held key as release and press pairs; the key is still down.
    if (event.isAutoRepeat()) return true;
    // The keycode names the key's place, whatever the layout or Shift make of it.
    const std::uint8_t virtualKey = macros::XKeycodeToVirtualKey(event.nativeScanCode());
    if (virtualKey == 0) return true;
    const macros::KeyMessage message{event.type() == QEvent::KeyPress, virtualKey};
    // A held-back release may be recorded along with this event: the steps tell.
    const int steps = recorder_.StepCount();
    recorder_.RecordKeyEvent(message, event.timestamp());
    if (recorder_.HasHeldRelease())
        releaseWait_->start();
    else
        releaseWait_->stop();
    if (recorder_.StepCount() != steps) emit Changed();
    return true;
}

void MacroRecording::FlushRelease() {
    const int steps = recorder_.StepCount();
    recorder_.FlushRelease();
    if (recorder_.StepCount() != steps) emit Changed();
}

bool MacroRecording::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            if (HandleKeyEvent(static_cast<QKeyEvent&>(*event))) return true;
            break;
        case QEvent::ShortcutOverride:
            // Accepted: the key is the recorder's, no shortcut may fire on it.
            if (Active()) {
                event->accept();
                return true;
            }
            break;
        case QEvent::Hide:
            // A hidden window cannot show what is recorded, and the display drops the grab.
            if (watched == window_) Stop();
            break;
        case QEvent::WindowStateChange:
            // Qt tells a minimised window hidden too; this is for platforms that do not.
            if (watched == window_ && window_->isMinimized()) Stop();
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace trq::app
