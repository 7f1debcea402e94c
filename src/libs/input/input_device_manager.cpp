#include "libs/input/input_device_manager.h"

#include "utils/siphash.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <utility>

namespace libs::input {

namespace {

struct NameRow {
    std::string_view key;
    std::string_view name;
};

constexpr std::array<NameRow, 53> VENDORS { {
    { "046D", "Logitech" },
    { "1532", "Razer" },
    { "04D9", "Holtek" },
    { "04F2", "Chicony" },
    { "04F3", "Elan" },
    { "0458", "KYE Systems" },
    { "045E", "Microsoft" },
    { "05AC", "Apple" },
    { "04CA", "Lite-On" },
    { "0B05", "ASUSTeK" },
    { "1038", "SteelSeries" },
    { "04B4", "Cypress" },
    { "0764", "Cyber Power" },
    { "1EA7", "SHARKOON" },
    { "04D8", "Microchip" },
    { "1B1C", "Corsair" },
    { "2516", "Cooler Master" },
    { "0C45", "Microdia" },
    { "413C", "Dell" },
    { "17EF", "Lenovo" },
    { "03F0", "HP" },
    { "0079", "DragonRise" },
    { "04E8", "Samsung" },
    { "1D57", "Xenta" },
    { "0E8F", "GreenAsia" },
    { "054C", "Sony" },
    { "28DE", "Valve" },
    { "045A", "PixArt" },
    { "0951", "Kingston" },
    { "3938", "MOSART" },
    { "04F9", "Brother" },
    { "0483", "STMicroelectronics" },
    { "1267", "Logic3" },
    { "046A", "Cherry" },
    { "0C70", "JMTek" },
    { "0403", "FTDI" },
    { "1050", "Yubico" },
    { "04B3", "IBM" },
    { "05FE", "Chic Technology" },
    { "0A5C", "Broadcom" },
    { "8087", "Intel" },
    { "138A", "Validity Sensors" },
    { "27C6", "Goodix" },
    { "0BDA", "Realtek" },
    { "18D1", "Google" },
    { "2341", "Arduino" },
    { "16C0", "Van Ooijen Technische Informatica" },
    { "1209", "pid.codes Test" },
    { "2E8A", "Raspberry Pi" },
    { "239A", "Adafruit" },
    { "04CC", "ST-Ericsson" },
    { "0424", "Microchip Technology" },
    { "1FC9", "NXP" },
} };

constexpr std::array<NameRow, 12> PRODUCTS { {
    { "046D:C52B", "MX Master" },
    { "046D:C52F", "MX Master 2S" },
    { "046D:4013", "MX Master 3" },
    { "046D:C33A", "G413 Mechanical Gaming Keyboard" },
    { "046D:C342", "G502 Gaming Mouse" },
    { "046D:C085", "G203 Gaming Mouse" },
    { "1532:0067", "BlackWidow Ultimate" },
    { "1532:0109", "DeathAdder Elite" },
    { "1532:0084", "Mamba Wireless" },
    { "045E:0750", "Wired Keyboard 600" },
    { "045E:0040", "Wheel Mouse Optical" },
    { "045E:0823", "Classic IntelliMouse" },
} };

std::optional<std::string_view> look_up(std::span<const NameRow> rows, std::string_view key)
{
    for (const NameRow& row : rows) {
        if (row.key == key)
            return row.name;
    }
    return std::nullopt;
}

std::string upper(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::toupper(c); });
    return out;
}

// A field after its marker: up to the next "&", or at most four characters
// when no "&" follows (never past the end).
std::string_view field_after(std::string_view text, std::string_view marker)
{
    std::size_t start = text.find(marker);
    if (start == std::string_view::npos)
        return {};
    std::string_view rest = text.substr(start + marker.size());
    std::size_t end = rest.find('&');
    if (end == std::string_view::npos)
        return rest.substr(0, std::min<std::size_t>(4, rest.size()));
    return rest.substr(0, end);
}

std::string lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

DeviceKind kind_of(platform::Kind kind)
{
    switch (kind) {
    case platform::Kind::Keyboard:
        return DeviceKind::Keyboard;
    case platform::Kind::Mouse:
        return DeviceKind::Mouse;
    default:
        return DeviceKind::Other;
    }
}

} // namespace

std::string id_for_path(std::string_view path)
{
    std::vector<std::uint8_t> message(path.begin(), path.end());
    message.push_back(0xFF);
    return fmt::format("{:x}", utils::siphash13(message));
}

std::string name_from_rules(const std::optional<std::string>& node_name, std::string_view id_text)
{
    if (node_name && !node_name->empty() && *node_name != "Unknown Device")
        return *node_name;

    if (id_text.find("VID_") != std::string_view::npos && id_text.find("PID_") != std::string_view::npos) {
        std::string_view vendor = field_after(id_text, "VID_");
        std::string_view product = field_after(id_text, "PID_");
        std::optional<std::string_view> vendor_name;
        if (vendor.size() == 4)
            vendor_name = look_up(VENDORS, upper(vendor));
        if (!vendor_name)
            return fmt::format("Device VID:{} PID:{}", vendor, product);
        std::string product_key = upper(vendor) + ":" + upper(product);
        std::optional<std::string_view> product_name;
        if (product_key.size() == 9)
            product_name = look_up(PRODUCTS, product_key);
        if (product_name)
            return fmt::format("{} {}", *vendor_name, *product_name);
        return fmt::format("{} Device (VID:{} PID:{})", *vendor_name, vendor, product);
    }

    if (id_text.find("HID") != std::string_view::npos) {
        std::string lowered = lower(id_text);
        if (lowered.find("keyboard") != std::string::npos)
            return "HID Keyboard";
        if (lowered.find("mouse") != std::string::npos)
            return "HID Mouse";
        return "HID Device";
    }
    return "Input Device";
}

std::string friendly_name(const std::string& path)
{
    auto hardware = platform::hardware_id(path);
    return name_from_rules(platform::node_name(path), hardware ? *hardware : path);
}

utils::Result<InputDevice> device_info(const std::optional<std::string>& path, DeviceKind kind)
{
    if (!path || path->empty())
        return utils::Error("Failed to get device name size");
    InputDevice device;
    device.id = id_for_path(*path);
    device.name = friendly_name(*path);
    device.kind = kind;
    return device;
}

utils::Result<std::string> device_id(const std::optional<std::string>& path)
{
    // The whole record is built, name included, and only the identifier kept.
    auto info = TRY(device_info(path, DeviceKind::Other));
    return info.id;
}

std::vector<InputDevice> devices_from(const std::vector<platform::RawDevice>& raw)
{
    std::map<std::string, InputDevice> by_id;
    for (const auto& entry : raw) {
        DeviceKind kind = kind_of(entry.kind);
        if (kind == DeviceKind::Other)
            continue;
        auto info = device_info(entry.path, kind);
        if (!info)
            continue;
        info->info_id = entry.info_id;
        std::string id = info->id;
        by_id.insert_or_assign(std::move(id), info.release_value());
    }
    std::vector<InputDevice> devices;
    for (DeviceKind wanted : { DeviceKind::Keyboard, DeviceKind::Mouse }) {
        for (auto& [id, device] : by_id) {
            if (device.kind == wanted)
                devices.push_back(device);
        }
    }
    return devices;
}

utils::Result<std::vector<InputDevice>> list_devices()
{
    auto raw = platform::list();
    if (!raw)
        return utils::Error("Failed to get raw input device list");
    return devices_from(*raw);
}

} // namespace libs::input
