#pragma once

// The key tables: keyboard usage IDs (in memory and on the wire) against the virtual-key
// codes stored in macro files, the display name of each step code, and the virtual-key
// code of each physical key the recorder hears.

#include <cstdint>
#include <string_view>

namespace trq::macros {

// A value the pair table does not list translates to itself.
std::uint8_t VirtualKeyToUsage(std::uint8_t virtualKey);
std::uint8_t UsageToVirtualKey(std::uint8_t usage);

// The virtual-key code of a key known by its Linux input event code, i.e. by its position
// (named as on a US keyboard, left and right modifiers apart, keypad keys apart from the
// main block); 0 for a key that no macro step can hold.
std::uint8_t EvdevToVirtualKey(int evdevCode);
// X servers number each key as its input event code + 8; 0 as above.
inline constexpr int kXKeycodeOffset = 8;
std::uint8_t XKeycodeToVirtualKey(std::uint32_t keycode);

// Display text of a step code ("A", "RETURN", "L-KEY", ...); "NON-AVAILABLE" when unnamed.
std::string_view KeyName(std::uint8_t code);

}  // namespace trq::macros
