/*
 * Turns a macro's steps into key and mouse-button reports sent through EngineHost, timed on one
 * schedule held in due_ and sentAt_. Play sets the schedule's anchor, EmulateInput changes
 * heldKeys_ or buttonMask_, and MarkReport stamps the clock just before each send. Wait uses the
 * time of the last report to decide whether the schedule moves later. ReleaseAll closes each
 * repetition in the same order of mark, then send.
 */
#include "device/MacroPlayer.h"

#include <algorithm>
#include <optional>

#include "device/MouseProtocol.h"

namespace trq::device {
namespace {

// The ButtonMask bit of a mouse-button step code, if it has one.
std::optional<std::uint8_t> ButtonBit(std::uint8_t code) {
    // Only the three button codes map to a bit; for any other code EmulateInput still sends the
    // mask, unchanged.
    switch (code) {
        case macros::kCodeLeftButton:
            return mouse_buttons::kLeft;
        case macros::kCodeRightButton:
            return mouse_buttons::kRight;
        case macros::kCodeMiddleButton:
            return mouse_buttons::kMiddle;
        default:
            return std::nullopt;
    }
}

}  // namespace

void RemoveHeldKey(HeldKeys& held, std::uint8_t code) {
    const auto found = std::find(held.begin(), held.end(), code);
    // Moving the later slots forward keeps press order: held {4,5,6,0,0,0} with 5 released becomes
    // {4,6,6,0,0,0} here.
    if (found != held.end()) std::move(found + 1, held.end(), found);
    // std::move leaves the last slot as a copy, so clearing it finishes the example as
    // {4,6,0,0,0,0}.
    held.back() = 0;
}

MacroPlayer::MacroPlayer(EngineHost& host, PlaybackClock& clock) : host_(host), clock_(clock) {}

void MacroPlayer::Play(const macros::MacroRecord& macro, std::uint32_t repetitions,
                       const PlaybackFlags& flags, std::stop_token stop) {
    due_ = clock_.Now();  // the anchor of the whole playback
    // With sentAt_ equal to due_, the first Wait sees no lateness and adds its delay to the start
    // time.
    sentAt_ = due_;
    for (std::uint32_t repetition = 0; repetition < repetitions; ++repetition) {
        if (stop.stop_requested()) return;
        bool cut = false;
        for (int step = 0; step < macro.stepCount && !cut; ++step) {
            const macros::MacroKey key = macro.keys[static_cast<std::size_t>(step)];
            EmulateInput(key.code, key.action);
            const std::chrono::milliseconds delay(macros::StepDelay(macro, step));
            // A false Wait sets cut, which ends this repetition after its current step; ReleaseAll
            // below still runs.
            cut = !Wait(std::max(delay, kMinStepDelay), stop);
        }
        ReleaseAll(stop);
        // flags is read only after the release, so a repetition that was not cut always finishes.
        if (cut || flags.StopRequested()) return;
    }
}

void MacroPlayer::EmulateInput(std::uint8_t code, std::uint8_t action) {
    // Codes below the left-button code are keyboard usages; every code from there up goes to the
    // button path.
    if (code < macros::kCodeLeftButton) {
        if (action == macros::kActionDown) {
            const auto free = std::find(heldKeys_.begin(), heldKeys_.end(), 0);
            if (free != heldKeys_.end()) *free = code;
        } else if (action == macros::kActionUp) {
            RemoveHeldKey(heldKeys_, code);
        }
        MarkReport();
        host_.SendKeys(heldKeys_);
        return;
    }
    if (const auto bit = ButtonBit(code)) {
        // The mask is active-low, so a press clears the bit and a release sets it.
        if (action == macros::kActionDown) buttonMask_ &= static_cast<std::uint8_t>(~*bit);
        if (action == macros::kActionUp) buttonMask_ |= *bit;
    }
    MarkReport();
    host_.SendMouseButtons(buttonMask_);
}

void MacroPlayer::ReleaseAll(std::stop_token stop) {
    constexpr auto kAllButtons = static_cast<std::uint8_t>(
        mouse_buttons::kLeft | mouse_buttons::kRight | mouse_buttons::kMiddle);
    // The result of Wait is not checked here, so both release reports go out even after a stop.
    Wait(kReleaseGap, stop);
    buttonMask_ |= kAllButtons;
    MarkReport();
    host_.SendMouseButtons(buttonMask_);
    Wait(kReleaseGap, stop);
    heldKeys_.fill(0);
    MarkReport();
    host_.SendKeys(heldKeys_);
}

void MacroPlayer::MarkReport() {
    sentAt_ = clock_.Now();
}

bool MacroPlayer::Wait(std::chrono::milliseconds delay, std::stop_token stop) {
    const auto nominal = std::chrono::duration_cast<PlaybackClock::TimePoint::duration>(delay);
    // Later than the tolerance, the gap is kept from when the report really went.
    if (sentAt_ - due_ > kLateTolerance) due_ = sentAt_;
    due_ += nominal;
    return clock_.SleepUntil(due_, stop);
}

}  // namespace trq::device
