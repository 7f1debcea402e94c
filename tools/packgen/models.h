#pragma once
// The physical models behind the built-in packs and the fifteen recipes.
//
// A key press is a chain of collisions: the stem slides down the housing
// (spring and stem friction), passes a tactile bump or snaps a click jacket,
// and bottoms out; the blow rings the cap, the switch housing, the spring,
// the plate and the case, each a bank of damped modes. The release is the
// stem driven back up by the spring until it tops out against the housing.
// A mouse click is a snap-action switch under a lever; the four mouse packs
// differ in what that lever and shell are made of.

#include "icon.h"
#include "layout.h"
#include "synth.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace tools::packgen {

enum class Mechanism { Linear, Tactile, Clicky, Dome };

// A damped body described by its lowest mode.
struct Body {
    double freq;  // lowest mode, Hz
    double decay; // of the lowest mode, seconds to 1/e
    double gain;
};

struct KeyboardRecipe {
    std::string_view id;
    std::string_view name;
    std::string_view description;
    std::vector<std::string_view> tags;
    std::uint64_t seed;
    Mechanism mechanism;

    Body cap;             // a 1-unit cap; larger caps scale down from it
    double cap_bright;    // how slowly the cap's upper modes fall off (0..1)
    double contact;       // bottom-out contact time, seconds (shorter = harder, brighter)
    Body housing;         // the switch housing the stem strikes
    Body spring;          // the coil spring's ping
    Body plate;           // the mounting plate
    Body board;           // the case
    double travel;        // actuation point to bottom-out, seconds: how long the
                          // spring rubs, how soon the bottom-out follows a click
    double friction;      // stem and spring scrape during travel
    double friction_lo;   // its band, Hz
    double friction_hi;
    double bump;          // tactile bump strength (0 for none)
    double click;         // click jacket strength (0 for none)
    double click_freq;    // lowest mode of the click
    double release;       // top-out strength relative to the bottom-out
    double release_pitch; // the top-out rings this much higher
    double rattle;        // stabiliser wire rattle on large keys
    double recommended_volume;
    IconStyle icon;
};

enum class MouseVoice { Chat, Ping, Wooden, Vibrate };

struct MouseRecipe {
    std::string_view id;
    std::string_view name;
    std::string_view description;
    std::vector<std::string_view> tags;
    std::uint64_t seed;
    MouseVoice voice;
    double recommended_volume;
    IconStyle icon;
};

struct KeySound {
    Buffer press;
    Buffer release;
};

std::span<const KeyboardRecipe> keyboard_recipes();
std::span<const MouseRecipe> mouse_recipes();

// Press and release of one key of a keyboard pack; the key's name seeds
// its small differences from its neighbours.
KeySound synthesize_key(const KeyboardRecipe& recipe, std::string_view name);

// Press and release of one mouse button or wheel step.
KeySound synthesize_button(const MouseRecipe& recipe, std::string_view name);

} // namespace tools::packgen
