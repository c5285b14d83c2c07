#include "driver/StartUp.h"

#include "base/Messages.h"
#include "driver/MouseDriver.h"

namespace trq::driver {

bool StartUpOutcome::Complete() const {
    return end == StartUpEnd::Applied && apply.file.ok() && apply.reportsSent == kApplyReportCount;
}

std::string StartUpOutcome::Problem() const {
    switch (end) {
        case StartUpEnd::Unreadable:
            return base::Describe(read);
        case StartUpEnd::MouseAbsent:
        case StartUpEnd::Stopped:
            return {};
        case StartUpEnd::Applied:
            break;
    }
    const std::string refused = "the mouse took " + std::to_string(apply.reportsSent) + " of the " +
                                std::to_string(kApplyReportCount) +
                                " settings reports: " + apply.sendError;
    const bool mouseUpdated = apply.reportsSent >= kApplyReportCount;
    if (!apply.file.ok()) {
        return base::Describe(apply.file) + (mouseUpdated ? "" : "; and " + refused);
    }
    // The two halves of an apply go their own ways: say which one did not.
    if (!mouseUpdated) return "the settings were saved, but the mouse was not updated: " + refused;
    return {};
}

StartUpOutcome StartUp(MouseDriver& driver, base::Notifier& notifier, device::PlaybackClock& clock,
                       const StartUpSteps& steps) {
    StartUpOutcome outcome;
    const auto stopped = [&] {
        if (!steps.stopRequested || !steps.stopRequested()) return false;
        outcome.end = StartUpEnd::Stopped;
        return true;
    };
    // Missing macro files are told later, in their place among the start-up's messages:
    // after the program's own steps (a missing skin layout is told alone), and not while
    // the write lock is held.
    base::HeldMessages macroMessages;
    base::FileResult read = driver.LoadState(&macroMessages);
    if (read.ok() && steps.profile) {
        read = driver.SelectProfile(*steps.profile);
        // A profile without a section reads as zeros, as it always has.
        if (read.error != base::FileError::ReadFailed) read = base::FileResult::Ok();
    }
    if (!read.ok()) {
        outcome.end = StartUpEnd::Unreadable;
        outcome.read = std::move(read);
        return outcome;
    }
    if (stopped()) return outcome;
    if (steps.afterSettings && !steps.afterSettings()) {
        outcome.end = StartUpEnd::Stopped;
        return outcome;
    }
    if (stopped()) return outcome;
    macroMessages.TellTo(notifier);
    if (stopped()) return outcome;

    if (!driver.FindMouse()) {
        const std::string message = base::PlugInMessage(driver.Language());
        if (steps.tellMouseAbsent) {
            steps.tellMouseAbsent(message);
        } else {
            notifier.ShowMessage(message);
        }
        outcome.end = StartUpEnd::MouseAbsent;
        return outcome;
    }
    const device::PlaybackClock::TimePoint found = clock.Now();
    if (steps.whileMouseSettles) steps.whileMouseSettles();
    clock.SleepUntil(found + kMouseSettleTime, {});
    if (stopped()) return outcome;
    outcome.apply = driver.Apply(steps.holdApplyFile ? MouseDriver::FileUpdate::Held
                                                     : MouseDriver::FileUpdate::Now);
    return outcome;
}

}  // namespace trq::driver
