#pragma once
// The program's icon (icon.ico, compiled in) and the window icon made from
// it: the largest image resized to 32 × 32. Interface thread.

#include "platform/window_host.h"

#include <optional>
#include <string_view>

namespace libs::shell {

std::string_view icon_ico();

// The icon's largest image as RGBA.
std::optional<platform::IconImage> decode_icon(platform::Host& host, std::string& error);

// Decodes and resizes, logging each step; none (with the warning) when it
// fails, and the window opens without an icon.
std::optional<platform::IconImage> prepare_window_icon(platform::Host& host);

} // namespace libs::shell
