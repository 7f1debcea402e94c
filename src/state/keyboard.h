#pragma once
// The interface's record of the last key event the sound engine reported:
// the last pressed key's name and whether a key is down now. Written only by
// the engine-reply watcher on the interface thread.

#include "utils/json/record_writer.h"

#include <array>
#include <string>
#include <string_view>

namespace state {

struct KeyboardState {
    std::string last_key;
    bool pressed = false;
    static constexpr std::string_view PAGE_NAME = "KeyboardState";
    static const std::array<utils::json::OutField<KeyboardState>, 2> JSON_FIELDS;

    // A press takes the name; a release keeps the last name. Returns whether
    // the record changed (an unchanged state is not written again).
    bool apply(std::string_view name, bool is_pressed);

    bool operator==(const KeyboardState&) const = default;
};

} // namespace state
