#include "app/KeyboardGrab.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWindow>
#include <cstdlib>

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
    // Qt sends the release when its event loop next runs; the keyboard must not wait for
    // that. A round trip, so the server has carried it out when this returns.
    // (The off-screen platform answers for X11 too, without a connection.)
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection != nullptr && QGuiApplication::platformName() == QLatin1String("xcb"))
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

}  // namespace trq::app
