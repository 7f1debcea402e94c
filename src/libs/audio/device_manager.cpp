#include "libs/audio/device_manager.h"

#include "utils/log.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

namespace libs::audio {

using utils::Error;
using utils::Result;

const std::array<utils::json::OutField<AudioDeviceInfo>, 3> AudioDeviceInfo::JSON_FIELDS {
    utils::json::out_field<&AudioDeviceInfo::id>("id"),
    utils::json::out_field<&AudioDeviceInfo::name>("name"),
    utils::json::out_field<&AudioDeviceInfo::is_default>("is_default"),
};

std::uint64_t fnv1a_64(std::string_view bytes)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char byte : bytes) {
        hash ^= byte;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::string device_identifier(std::string_view kind, std::string_view name)
{
    return fmt::format("{}_name:{:016x}", kind, fnv1a_64(name));
}

DeviceManager DeviceManager::system()
{
    return DeviceManager(platform::system_audio_host());
}

namespace {

struct Listing {
    std::vector<std::string> names;
    std::optional<std::string> default_name;
};

std::vector<AudioDeviceInfo> records(std::string_view kind, Listing const& listing, bool log_each)
{
    std::vector<AudioDeviceInfo> devices;
    std::size_t index = 0;
    for (auto const& name : listing.names) {
        bool const is_default = listing.default_name && *listing.default_name == name;
        if (log_each)
            utils::info("🔍 [DeviceManager] Found device #{}: {} {}", index, name, is_default ? "(default)" : "");
        devices.push_back({ device_identifier(kind, name), name, is_default });
        ++index;
    }
    return devices;
}

// "output_<n>" with an optional '+': the n-th output device.
std::optional<std::uint64_t> index_identifier(std::string_view id)
{
    constexpr std::string_view prefix = "output_";
    if (id.size() <= prefix.size() || !id.starts_with(prefix))
        return std::nullopt;
    std::string_view digits = id.substr(prefix.size());
    if (digits.front() == '+')
        digits.remove_prefix(1);
    if (digits.empty() || digits.front() == '+' || digits.front() == '-')
        return std::nullopt;
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

} // namespace

Result<std::vector<AudioDeviceInfo>> DeviceManager::list_output_devices() const
{
    utils::info("🔍 [DeviceManager] Starting audio output device enumeration...");
    Listing listing;
    listing.default_name = m_host.default_output();
    std::string const default_name = listing.default_name.value_or("Unknown");
    utils::info("🔍 [DeviceManager] Default device: {}", default_name);
    utils::info("🔍 [DeviceManager] Enumerating output devices through the sound server...");
    auto names = m_host.output_devices();
    if (names.is_error()) {
        utils::info("❌ [DeviceManager] Failed to enumerate: {}", names.error().message());
        return Error(fmt::format("Failed to enumerate output devices: {}", names.error().message()));
    }
    listing.names = names.release_value();
    auto devices = records("output", listing, true);
    utils::info("✅ [DeviceManager] Enumeration complete. Found {} devices", devices.size());
    if (devices.empty()) {
        utils::info("⚠️ [DeviceManager] No devices found, adding default fallback");
        devices.push_back({ "output_default", default_name, true });
    }
    utils::info("🔍 [DeviceManager] Returning {} total devices", devices.size());
    return devices;
}

Result<std::vector<AudioDeviceInfo>> DeviceManager::list_input_devices() const
{
    Listing listing;
    listing.default_name = m_host.default_input();
    auto names = m_host.input_devices();
    if (names.is_error())
        return Error(fmt::format("Failed to enumerate input devices: {}", names.error().message()));
    listing.names = names.release_value();
    auto devices = records("input", listing, false);
    if (devices.empty())
        devices.push_back({ "input_default", listing.default_name.value_or("Unknown"), true });
    return devices;
}

Result<std::optional<std::string>> DeviceManager::find_device(std::string_view id) const
{
    if (id == "output_default")
        return m_host.default_output();
    auto names = m_host.output_devices();
    if (names.is_error())
        return Error(fmt::format("Failed to enumerate devices: {}", names.error().message()));
    auto const index = index_identifier(id);
    std::uint64_t count = 0;
    for (auto const& name : names.value()) {
        if (index && *index == count)
            return std::optional<std::string>(name);
        if (device_identifier("output", name) == id)
            return std::optional<std::string>(name);
        ++count;
    }
    return std::optional<std::string>();
}

Result<bool> DeviceManager::test_device(std::string_view id) const
{
    auto found = TRY(find_device(id));
    return found.has_value() && m_host.output_rate(found).has_value();
}

std::optional<std::uint32_t> DeviceManager::device_sample_rate(std::optional<std::string> const& selected) const
{
    std::optional<std::string> device;
    if (selected) {
        auto found = find_device(*selected);
        if (found.is_ok())
            device = found.value();
    }
    return m_host.output_rate(device);
}

DeviceCache& DeviceCache::global()
{
    static DeviceCache* cache = new DeviceCache(DeviceManager::system());
    return *cache;
}

Result<std::vector<AudioDeviceInfo>> DeviceCache::get_output_devices()
{
    utils::info("📋 [DeviceCache] Returning cached output devices...");
    {
        std::lock_guard lock(m_output.mutex);
        if (m_output.devices) {
            utils::info("✅ [DeviceCache] Found {} cached output devices", m_output.devices->size());
            return *m_output.devices;
        }
    }
    utils::info("⚠️ [DeviceCache] Cache not initialized, initializing now...");
    utils::info("🔍 [DeviceCache] Initializing device cache on app startup...");

    auto fill = [](Cell& cell, Result<std::vector<AudioDeviceInfo>> listed, char const* kind) {
        if (listed.is_ok())
            utils::info("✅ [DeviceCache] Cached {} {} devices", listed->size(), kind);
        else
            utils::info("❌ [DeviceCache] Failed to cache {} devices: {}", kind, listed.error().message());
        std::lock_guard lock(cell.mutex);
        if (!cell.devices)
            cell.devices = listed.is_ok() ? listed.release_value() : std::vector<AudioDeviceInfo> {};
    };
    fill(m_output, m_manager.list_output_devices(), "output");
    fill(m_input, m_manager.list_input_devices(), "input");

    std::lock_guard lock(m_output.mutex);
    if (!m_output.devices)
        return Error("Failed to access device cache");
    return *m_output.devices;
}

bool DeviceCache::has_output_device(std::string_view id)
{
    auto devices = get_output_devices();
    return devices.is_ok()
        && std::any_of(devices->begin(), devices->end(), [&](AudioDeviceInfo const& d) { return d.id == id; });
}

Result<void> DeviceCache::refresh()
{
    utils::info("🔄 [DeviceCache] Force refreshing device cache...");
    auto replace = [](Cell& cell, Result<std::vector<AudioDeviceInfo>> listed, char const* kind) -> Result<void> {
        if (listed.is_error()) {
            utils::info("❌ [DeviceCache] Failed to refresh {} devices: {}", kind, listed.error().message());
            return listed.release_error();
        }
        std::lock_guard lock(cell.mutex);
        if (cell.devices) {
            cell.devices = listed.release_value();
            utils::info("✅ [DeviceCache] Refreshed {} devices cache", kind);
        }
        return utils::ok();
    };
    TRY(replace(m_output, m_manager.list_output_devices(), "output"));
    TRY(replace(m_input, m_manager.list_input_devices(), "input"));
    return utils::ok();
}

void DeviceCache::follow_host(std::function<void()> changed)
{
    m_manager.host().watch_devices([this, changed = std::move(changed)] {
        m_host_changed.store(true);
        if (changed)
            changed();
    });
}

std::optional<std::vector<AudioDeviceInfo>> DeviceCache::take_host_change()
{
    if (!m_host_changed.exchange(false))
        return std::nullopt;
    std::optional<std::vector<AudioDeviceInfo>> before;
    {
        std::lock_guard lock(m_output.mutex);
        before = m_output.devices;
    }
    if (!before || refresh().is_error())
        return std::nullopt;
    std::lock_guard lock(m_output.mutex);
    if (m_output.devices == before)
        return std::nullopt;
    return m_output.devices;
}

} // namespace libs::audio
