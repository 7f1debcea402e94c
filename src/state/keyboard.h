#pragma once
// The interface's record of the last key event the sound engine reported:
// the last pressed key's name and whether a key is down now. Written only by
// the engine-reply watcher on the interface thread.

#include <string>
#include <string_view>

namespace state {

struct KeyboardState {
    std::string last_key;
    bool pressed = false;

    // A press takes the name; a release keeps the last name. Returns whether
    // the record changed (an unchanged state is not written again).
    bool apply(std::string_view name, bool is_pressed);

    bool operator==(const KeyboardState&) const = default;
};

} // namespace state
