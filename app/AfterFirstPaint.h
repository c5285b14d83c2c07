#pragma once

#include <QWidget>
#include <functional>

namespace trq::app {

// Runs `then` on the window thread once `window`'s first paint is done (from the event loop,
// after the paint has reached the screen), and only once. Nothing runs if the window goes
// first.
void AfterFirstPaint(QWidget& window, std::function<void()> then);

}  // namespace trq::app
