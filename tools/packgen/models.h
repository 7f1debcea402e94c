#pragma once
// The physical models behind the built-in packs and the fifteen recipes.
//
// A key press is a chain of collisions: the stem slides down the housing
// (spring and stem friction), passes a tactile leaf or snaps a click jacket
// some milliseconds before it bottoms out; each blow rubs out a burst of
// contact noise and rings the cap, the switch housing, the spring, the
// plate and the case, each a band of many short-lived modes (the plate's
// and case's the same under every key, driven more or less by where the
// key sits). No blow is a single instant: the cap knocks on its stem, the
// stem lands, bounces and lands again, a few contacts within milliseconds,
// and the shorter a contact, the higher its rub and ring reach. The
// switch's housing colours all of it, and a small room answers with a tail
// that fades over some 200 ms, its top first. The release is the stem
// driven back up by the spring until it tops out against the housing,
// softer and darker than the press.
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

// One blow of two parts on each other: how long they touch (shorter =
// harder, brighter), the rub of the contact, and the bodies it rings.
struct Blow {
    double contact;     // contact time, seconds
    double tick;        // contact noise, relative to the ring
    double tick_decay;  // seconds to 1/e
    double tick_cutoff; // its high pass, Hz
    std::vector<Band> bands;
};

struct KeyboardRecipe {
    std::string_view id;
    std::string_view name;
    std::string_view description;
    std::vector<std::string_view> tags;
    std::uint64_t seed;

    Blow bottom;        // the stem bottoming out: cap, housing, plate, case
    Blow top;           // the stem topping out on release
    double friction;    // spring and stem scrape after the blow
    double friction_lo; // its band, Hz
    double friction_hi;
    double bump; // tactile bump: strength of the leg passing the leaf
    Blow bump_blow;
    double click; // click jacket strength (0 for none)
    Blow click_blow;
    double click_gap; // click to bottom-out, seconds
    double release;   // top-out strength relative to the bottom-out
    double rattle;    // stabiliser wire rattle on large keys
    Voicing voicing;  // how the switch's housing colours all it passes on
    double room;      // room answer, dB below the blow's loudest 2 ms
    double recommended_volume;
    IconStyle icon;
    double spread = 0.18; // how much brighter or duller one key is than the next
    double knock = 1.0;   // how hard the cap knocks on its stem ahead of the bottom-out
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
