#pragma once
// Loading and saving config.json: a tolerant load (an unusable entry takes
// its default, a damaged file is set aside and the run goes on with
// defaults), the migrations of old values, and the save through the atomic
// store writer. The owner (state/config.h) serialises calls.

#include "state/app_config.h"
#include "utils/result.h"

#include <filesystem>
#include <functional>

namespace state {

class ConfigFile {
public:
    // `is_auto_start_enabled` answers whether the system starts this program
    // at log-in; without it auto_start is left as stored.
    ConfigFile(std::filesystem::path data_dir, std::function<bool()> is_auto_start_enabled);

    // AppConfig::load: never fails; every problem ends in defaults.
    AppConfig load();
    // AppConfig::save. After a damaged file could not be set aside (or the
    // file could not be read at all) it writes nothing and says so.
    utils::Result<void> save(const AppConfig& config);

    std::filesystem::path path() const { return m_data_dir / "config.json"; }
    bool saving_suspended() const { return m_saving_suspended; }

private:
    AppConfig load_damaged(const std::string& error);
    AppConfig migrate(AppConfig config);

    std::filesystem::path m_data_dir;
    std::function<bool()> m_is_auto_start_enabled;
    bool m_saving_suspended = false;
};

} // namespace state
