#pragma once

// Holds the whole keyboard for one widget: while the object lives, every key of the display
// is delivered to that widget and to no other program (on X11 an active XGrabKeyboard on
// its window; other widgets of the program get no key either). Destroying it gives the
// keyboard back; the display also ends the grab when the window is unmapped or the program
// ends.

#include <QPointer>
#include <QWidget>

namespace trq::app {

class KeyboardGrab {
  public:
    explicit KeyboardGrab(QWidget& widget);
    ~KeyboardGrab();

    KeyboardGrab(const KeyboardGrab&) = delete;
    KeyboardGrab& operator=(const KeyboardGrab&) = delete;

    // Whether the display granted the grab (false: another program holds the keyboard, the
    // window is not shown, or the platform has no grabs, e.g. offscreen or Wayland native).
    bool Held() const { return held_; }

  private:
    QPointer<QWidget> widget_;
    bool held_ = false;
};

}  // namespace trq::app
