#pragma once
// Shared by the online tests: services pointed at a local server with short
// time-outs, and a view of the log lines written since a point.

#include "libs/online/services.h"
#include "utils/log_buffer.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace test {

inline libs::online::Services local_services(const std::string& base)
{
    libs::online::Services services;
    services.releases_api_base = base;
    services.releases_site_base = base;
    services.web_service_base = base;
    services.timeouts.connect = std::chrono::milliseconds(2000);
    services.timeouts.request = std::chrono::milliseconds(1500);
    services.timeouts.stall = std::chrono::milliseconds(1000);
    services.timeouts.download = std::chrono::milliseconds(5000);
    services.timeouts.ping = std::chrono::milliseconds(1500);
    return services;
}

// The log ring's lines written after construction (stamps included).
class LogWatch {
public:
    LogWatch() : m_start(utils::LOG_GENERATION.load()) {}

    std::vector<std::string> lines() const
    {
        auto count = std::min<std::uint64_t>(utils::LOG_GENERATION.load() - m_start, utils::LOG_CAPACITY);
        return utils::lines_from(std::size_t(count));
    }
    // A new line that ends with `text` (after its time stamp).
    bool has(std::string_view text) const
    {
        for (const auto& line : lines()) {
            if (std::string_view(line).ends_with(text))
                return true;
        }
        return false;
    }
    bool has_containing(std::string_view text) const
    {
        for (const auto& line : lines()) {
            if (line.find(text) != std::string::npos)
                return true;
        }
        return false;
    }

private:
    std::uint64_t m_start;
};

} // namespace test

#include "libs/online/update_state.h"
#include "state/config.h"

#include <filesystem>
#include <memory>

namespace test {

// A settings store over a data folder of the test's, handed to the updater.
class TestSettings {
public:
    explicit TestSettings(const std::filesystem::path& data_dir)
        : m_store((std::filesystem::create_directories(data_dir),
            std::make_unique<state::ConfigStore>(state::ConfigFile(data_dir, nullptr), m_generation,
                [](std::string) {})))
        , m_path(data_dir / "config.json")
    {
    }

    libs::online::Settings settings()
    {
        return { [this] { return m_store->current(); },
            [this](const state::ConfigChange& change) { return m_store->update(change); } };
    }
    state::AutoUpdateConfig record() { return m_store->current().auto_update; }
    void set(const state::AutoUpdateConfig& record)
    {
        m_store->update([record](state::AppConfig& config) { config.auto_update = record; });
    }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::atomic<std::uint64_t> m_generation { 0 };
    std::unique_ptr<state::ConfigStore> m_store;
    std::filesystem::path m_path;
};

} // namespace test
