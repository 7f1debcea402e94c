#pragma once
// The keyboards and mice the system knows, as the platform sees them: a device
// path (the evdev node, "/dev/input/eventN"), the kind, and what the naming
// rules read. Any thread may call these; each call opens what it needs.

#include "utils/result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class Kind : std::uint8_t { Keyboard = 0, Mouse = 1, Other = 2 };

struct RawDevice {
    std::string path;
    Kind kind = Kind::Other;
    std::uint16_t info_id = 0;
};

// Every input device with a device path: from the X server's device list
// (slave devices and their "Device Node") on an X11 session, else from the
// readable nodes in /dev/input. Devices without a node (XTest, virtual
// devices) are left out: they have no path to name them by.
utils::Result<std::vector<RawDevice>> list();

// The device's own name as the kernel reports it, if it can be read.
std::optional<std::string> node_name(const std::string& path);

// A "VID_xxxx&PID_xxxx&" text from the device's USB or Bluetooth identifiers,
// if it has any; the naming rules read vendor and product from it.
std::optional<std::string> hardware_id(const std::string& path);

} // namespace platform
