#pragma once

// The program's icon, drawn at build time (tools/MakeAppIcon.cpp) in the sizes desktops ask
// for.

#include <array>
#include <cstdint>

namespace trq::app {

struct IconPixels {
    int size;                   // width and height
    const std::uint32_t* argb;  // size * size premultiplied ARGB pixels, rows top down
};

inline constexpr int kAppIconSizes = 6;
extern const std::array<IconPixels, kAppIconSizes> kAppIconPixels;

}  // namespace trq::app
