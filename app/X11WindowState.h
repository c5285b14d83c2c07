#pragma once

// What X11 keeps of a hidden window's state until it is shown again.

class QWidget;

namespace trq::app {

// Makes a hidden top-level window map in the normal state when it is next shown. Qt marks a
// window "start iconic" (WM_HINTS) when it minimises it, and keeps that mark when the window
// manager restores the window (from a taskbar): hidden after that, the window would map
// minimised at the next show. Does nothing off X11 or while the window is shown.
void ForgetMinimisedStart(QWidget& window);

}  // namespace trq::app
