#pragma once

#include <cstdint>

namespace trq::base {

// The interface language: it picks the layout folder, the macro files, the fonts, the menus
// and the texts of messages. Stored as Init/VER_SEL, "0" Chinese and "1" English; any other
// non-zero value read back is English too.
enum class Language : std::uint8_t {
    Chinese = 0,
    English = 1,
};

// The language of a stored VER_SEL value (its low 8 bits), or of a click's language number.
constexpr Language LanguageFromStored(int value) {
    return static_cast<std::uint8_t>(value) != 0 ? Language::English : Language::Chinese;
}

// What VER_SEL stores for `language`: 0 or 1.
constexpr int StoredValue(Language language) {
    return language == Language::English ? 1 : 0;
}

}  // namespace trq::base
