#include "app/KeyboardGrab.h"

#include <QWindow>

namespace trq::app {

KeyboardGrab::KeyboardGrab(QWidget& widget) : widget_(&widget) {
    // grabKeyboard routes the program's key events to the widget but does not say whether
    // the display agreed; asking the window again (the same client may re-grab) does.
    widget.grabKeyboard();
    QWindow* window = widget.window()->windowHandle();
    held_ = window != nullptr && window->setKeyboardGrabEnabled(true);
}

KeyboardGrab::~KeyboardGrab() {
    if (widget_ != nullptr && QWidget::keyboardGrabber() == widget_) widget_->releaseKeyboard();
}

}  // namespace trq::app
