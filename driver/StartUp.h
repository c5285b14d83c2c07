#pragma once

// The start-up both programs run on the resident core, in this order: the settings and
// macros read under the folder's write lock, the program's own steps (the window's title,
// skin and menus), what the macro files lacked told, the search for the mouse (the plug-in
// message when it is absent), the mouse's time to settle, then the apply. The outcome says
// how it ended; each program acts on it (the window shows or ends, the tool exits).

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/FileResult.h"
#include "base/Notifier.h"
#include "device/PlaybackClock.h"
#include "driver/ApplySettings.h"

namespace trq::driver {

class MouseDriver;

// What the mouse gets between being found and being sent the settings.
inline constexpr std::chrono::milliseconds kMouseSettleTime{5};

enum class StartUpEnd {
    Applied,      // the settings went out (`apply` says whether they all arrived)
    Unreadable,   // a settings or macro file exists but cannot be read: nothing sent or written
    MouseAbsent,  // the plug-in message was told: nothing sent or written
    Stopped,      // a step of the program ended the start-up (and told the user why), or a
                  // stop was requested
};

struct StartUpOutcome {
    StartUpEnd end = StartUpEnd::Applied;
    base::FileResult read;  // Unreadable: which file, and why
    ApplyResult apply;      // Applied: what the apply did

    // Applied, every report taken by the mouse and every write done.
    bool Complete() const;
    // One line for the user when something went wrong that was not told yet (a file that
    // cannot be read or written, reports the mouse did not take); empty otherwise.
    std::string Problem() const;
};

struct StartUpSteps {
    // Made current after the settings are read (the tool's `apply --profile N`).
    std::optional<std::int32_t> profile;
    // After the settings are read, before anything about the macro files is told: the
    // window's title, skin layouts, shape and menus. False ends the start-up (Stopped).
    std::function<bool()> afterSettings;
    // While the mouse settles: work the program wants done before the apply anyway.
    std::function<void()> whileMouseSettles;
    // The apply's settings file update is held back for the program to write (see
    // MouseDriver::Apply): the reports go out now either way.
    bool holdApplyFile = false;
    // Asked between the steps (after each one that can wait on the user): true ends the
    // start-up there (Stopped), before anything more is told or sent.
    std::function<bool()> stopRequested;
    // Tells the plug-in message instead of `notifier` when set: a start the user did not ask
    // for (autostart) ends without a message box.
    std::function<void(const std::string&)> tellMouseAbsent;
};

// Runs the start-up on `driver`. Messages (a missing macro file, the plug-in message) go to
// `notifier`, never while the write lock is held. `clock` times the mouse's settling (from
// the moment it was found, so whileMouseSettles counts towards it). Does not start or stop
// the workers, and runs no exit sequence: that is the program's, by the outcome.
StartUpOutcome StartUp(MouseDriver& driver, base::Notifier& notifier, device::PlaybackClock& clock,
                       const StartUpSteps& steps = {});

}  // namespace trq::driver
