#pragma once

// The desktop settings backends that MakeSystemDesktopSettings chooses from.

#include <memory>

#include "settings/DesktopSettings.h"

namespace trq::platform {

// GNOME's mouse speed through GSettings; nullptr when GIO or the schema is not installed.
std::unique_ptr<settings::DesktopSettings> OpenGnomeDesktopSettings();

// The X server of $DISPLAY's pointer acceleration; nullptr when no X server answers.
std::unique_ptr<settings::DesktopSettings> OpenX11PointerSettings();

}  // namespace trq::platform
