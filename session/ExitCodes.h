#pragma once

// The exit codes of both programs:
//   0  done
//   1  failed: the mouse is absent or did not take the settings, another copy runs (for a
//      command that would change a file or the mouse, when it does not answer), a file
//      could not be written, no window to show, the running copy uses another folder or was
//      ending, the start-up ended on a missing skin file (also when a stop closed the
//      message telling a failed start-up), or the program stopped on an error
//   2  a bad command line or request, a setting or value that does not exist or is out of
//      range, a file that exists but cannot be read or holds nothing to import, or a profile
//      import leaving no Left Click (nothing was sent to the mouse and no file was written)

#include "driver/StartUp.h"

namespace trq::session {

inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// The code a program ends with after `outcome`, when nothing later fails.
int ExitCodeOf(const driver::StartUpOutcome& outcome);

}  // namespace trq::session
