#pragma once
// Audio devices as the interface and the engine see them: stable identifiers
// made from device names ("output_name:" and the 64-bit FNV-1a hash of the
// name in 16 hex digits), lookups by identifier, and a process-wide cache of
// the device lists for the interface.
//
// DeviceManager keeps no state and may be used from any thread at once;
// DeviceCache guards its lists with locks held only while copying.

#include "platform/audio_output.h"
#include "utils/json/record_writer.h"
#include "utils/result.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace libs::audio {

struct AudioDeviceInfo {
    std::string id;
    std::string name;
    bool is_default = false;
    bool operator==(AudioDeviceInfo const&) const = default;
    static constexpr std::string_view PAGE_NAME = "AudioDeviceInfo";
    static const std::array<utils::json::OutField<AudioDeviceInfo>, 3> JSON_FIELDS;
};

// "{kind}_name:{:016x}" with the FNV-1a hash of the name's bytes.
std::string device_identifier(std::string_view kind, std::string_view name);
std::uint64_t fnv1a_64(std::string_view bytes);

class DeviceManager {
public:
    explicit DeviceManager(platform::AudioHost& host) : m_host(host) {}
    // On the system's sound host.
    static DeviceManager system();

    utils::Result<std::vector<AudioDeviceInfo>> list_output_devices() const;
    utils::Result<std::vector<AudioDeviceInfo>> list_input_devices() const;
    // The output device (its host name) with that identifier; none when no
    // present device has it. "output_default" is the default device, and
    // "output_<n>" the n-th output device (older settings).
    utils::Result<std::optional<std::string>> find_device(std::string_view id) const;
    utils::Result<bool> test_device(std::string_view id) const;
    // The default output rate of the selected device (or of the default
    // device when none is selected or it is not present).
    std::optional<std::uint32_t> device_sample_rate(std::optional<std::string> const& selected_audio_device) const;

    platform::AudioHost& host() const { return m_host; }

private:
    platform::AudioHost& m_host;
};

class DeviceCache {
public:
    explicit DeviceCache(DeviceManager manager) : m_manager(manager) {}
    // The process's cache over the system's sound host.
    static DeviceCache& global();

    utils::Result<std::vector<AudioDeviceInfo>> get_output_devices();
    // Whether the cached output list (listed now when nothing is cached) has
    // a device with that identifier.
    bool has_output_device(std::string_view id);
    utils::Result<void> refresh();

    // From now on every device the host sees come or go marks the cache
    // stale and calls `changed` (on the host's thread: it must return at once).
    void follow_host(std::function<void()> changed);
    // After such a change: refreshes the lists and gives the output list when
    // it now differs. None when nothing changed, nothing was cached yet (the
    // first use lists afresh) or the refresh failed (logged; the old lists stay).
    std::optional<std::vector<AudioDeviceInfo>> take_host_change();

private:
    struct Cell {
        std::mutex mutex;
        std::optional<std::vector<AudioDeviceInfo>> devices;
    };
    DeviceManager m_manager;
    Cell m_output;
    Cell m_input;
    std::atomic<bool> m_host_changed { false };
};

} // namespace libs::audio
