#pragma once
// Where a key sits on a full-size board and how big its cap is. The models
// use it for the cap's size (large caps ring lower and have stabilisers)
// and for how strongly the key couples into each mode of the plate and case.

#include <string_view>

namespace tools::packgen {

struct KeyPlace {
    double x;      // centre, in key units from the left edge of the board
    double row;    // 0 function row ... 5 bottom row
    double width;  // in key units
    double height; // in key units (2 for the tall keypad keys)

    bool stabilised() const { return width >= 2.0 || height >= 2.0; }
    // The longer side of the cap, which sets its lowest mode.
    double length() const { return width > height ? width : height; }
};

// Width and depth of the board in key units.
inline constexpr double BOARD_WIDTH = 22.5;
inline constexpr double BOARD_DEPTH = 6.5;

// The place of a key name. A name the layout does not know is put on the
// function row, at a spot picked from its name, as a 1-unit key.
KeyPlace key_place(std::string_view name);

} // namespace tools::packgen
