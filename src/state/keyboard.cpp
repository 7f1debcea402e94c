#include "state/keyboard.h"

namespace state {

const std::array<utils::json::OutField<KeyboardState>, 2> KeyboardState::JSON_FIELDS {
    utils::json::out_field<&KeyboardState::last_key>("last_key"),
    utils::json::out_field<&KeyboardState::pressed>("pressed"),
};

bool KeyboardState::apply(std::string_view name, bool is_pressed)
{
    KeyboardState next = *this;
    next.pressed = is_pressed;
    if (is_pressed)
        next.last_key = std::string(name);
    if (next == *this)
        return false;
    *this = std::move(next);
    return true;
}

} // namespace state
