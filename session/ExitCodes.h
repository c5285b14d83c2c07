#pragma once

// The exit codes of both programs:
//   0  done
//   1  failed: the mouse is absent or did not take the settings, another copy runs (for a
//      command that would change a file or the mouse, when it does not answer), a file
//      could not be written, no window to show, the running copy uses another folder, the
//      start-up ended on a missing skin file, or the program stopped on an error
//   2  a bad command line, a setting or value that does not exist or is out of range, or a
//      file that exists but cannot be read (nothing was sent to the mouse and no file was
//      written)

#include "driver/StartUp.h"

namespace trq::session {

inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// The code a program ends with after `outcome`, when nothing later fails.
int ExitCodeOf(const driver::StartUpOutcome& outcome);

}  // namespace trq::session
