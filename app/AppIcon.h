#pragma once

#include <QIcon>

namespace trq::app {

// The program's icon (window, tray, about box): a mouse drawn in the skin's colours, in the
// usual sizes, from pixels drawn at build time.
QIcon AppIcon();

}  // namespace trq::app
