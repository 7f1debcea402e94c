#pragma once
// A pack's cover icon: a keycap in the pack's cap colours with its switch's
// stem, or a mouse in its own colours, drawn as a 128x128 PNG.

#include <cstdint>
#include <string>

namespace tools::packgen {

enum class IconShape { Keycap, DomeKeycap, Mouse };

struct IconStyle {
    IconShape shape = IconShape::Keycap;
    std::uint32_t body = 0;   // 0xRRGGBB: the cap's skirt, or the mouse shell
    std::uint32_t top = 0;    // the cap's top, or the mouse's buttons
    std::uint32_t accent = 0; // the stem, or the wheel and badge
};

inline constexpr int ICON_SIZE = 128;

// The bytes of the PNG file.
std::string encode_icon_png(const IconStyle& style);

} // namespace tools::packgen
