#pragma once

#include <QString>

#include "base/Language.h"

namespace trq::app {

// The text of a box or dialog in the interface language (both given as UTF-8).
inline QString InLanguage(base::Language language, const char* english, const char* chinese) {
    return QString::fromUtf8(language == base::Language::English ? english : chinese);
}

}  // namespace trq::app
