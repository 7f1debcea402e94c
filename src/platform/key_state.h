#pragma once
// The keys held down right now, as evdev codes, for the focused-window key
// poller. Any thread; each call is one round trip to the X server.

#include "utils/result.h"

#include <cstdint>
#include <set>

namespace platform {

utils::Result<std::set<std::uint16_t>> held_keys();

} // namespace platform
