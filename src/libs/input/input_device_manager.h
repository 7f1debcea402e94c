#pragma once
// The keyboards and mice attached to the computer, with a stable identifier
// (a hash of the device path) and a readable name. The identifiers are what
// the settings `enabled_keyboards` and `enabled_mice` hold and what the input
// worker writes into its event lines. Any thread may call these.

#include "platform/input_devices.h"
#include "utils/result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace libs::input {

enum class DeviceKind : std::uint8_t { Keyboard = 0, Mouse = 1, Other = 2 };

struct InputDevice {
    std::string id;
    std::string name;
    std::uint16_t reserved_id = 0;
    std::uint16_t info_id = 0;
    bool connected = true;
    DeviceKind kind = DeviceKind::Other;
};

// Keyboards first, then mice; the order within each group is not fixed.
utils::Result<std::vector<InputDevice>> list_devices();

// The record of one device, by its path. Without a path (the device cannot
// be named, as XTest input) it fails.
utils::Result<InputDevice> device_info(const std::optional<std::string>& path, DeviceKind kind);

// Only the identifier of device_info.
utils::Result<std::string> device_id(const std::optional<std::string>& path);

// The identifier of a device path: SipHash-1-3 (both keys 0) of the path's
// bytes followed by 0xFF, lower-case hexadecimal without leading zeros.
std::string id_for_path(std::string_view path);

// The readable name of a device path (never fails).
std::string friendly_name(const std::string& path);

// The naming rules on what the platform gave: the device's own name (used
// unless empty or "Unknown Device"), then vendor and product from the id text,
// then "HID ..." and "Input Device".
std::string name_from_rules(const std::optional<std::string>& node_name, std::string_view id_text);

// Devices as the platform lists them, turned into records; a later device
// with the same identifier replaces an earlier one. Exposed for tests.
std::vector<InputDevice> devices_from(const std::vector<platform::RawDevice>& raw);

} // namespace libs::input
