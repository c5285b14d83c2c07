/*
 * Maps how the start-up ended to one of the three exit codes.
 */
#include "session/ExitCodes.h"

namespace trq::session {

int ExitCodeOf(const driver::StartUpOutcome& outcome) {
    switch (outcome.end) {
        case driver::StartUpEnd::Applied:
            // An applied start-up counts as done only when it is complete; a partial apply is a
            // failure.
            return outcome.Complete() ? kExitDone : kExitFailed;
        case driver::StartUpEnd::Unreadable:
            return kExitUsage;
        case driver::StartUpEnd::MouseAbsent:
        case driver::StartUpEnd::Stopped:
            return kExitFailed;
    }
    // Reached only for a value outside the listed enumerators.
    return kExitFailed;
}

}  // namespace trq::session
