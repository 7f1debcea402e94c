#pragma once
// The colours list: themes.json and its one process-wide copy.
//
// Loaded on first use. A missing or damaged file gives an empty list that is
// written at once (a damaged file is first moved aside, never over a copy);
// a file that exists but cannot be read, or cannot be set aside, leaves the
// file alone and refuses every save for the rest of the run. Every change
// goes through update() (or find_or_add_saved() for the theme operations):
// run under the list's lock, saved atomically, put back when the save fails.
// THEMES_CONFIG_GENERATION moves after each change the interface must see.
// Any thread.

#include "state/theme_look.h"
#include "utils/result.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace state {

namespace fs = std::filesystem;

inline constexpr std::string_view COLORS_LIST_UNREADABLE
    = "Could not read your colors list, so nothing in it was changed. Restart Clackwave to try again.";

// --- Entry operations (change only the list they are given) ------------------

std::vector<const CustomThemeData*> sorted_custom_colors(const ThemesConfig& list);
utils::Result<std::string> add_custom_colors(ThemesConfig& list, std::string name, std::string description,
    std::string css);
utils::Result<void> update_custom_colors(ThemesConfig& list, std::string_view id, std::string name,
    std::string description, std::string css);
utils::Result<void> delete_custom_colors(ThemesConfig& list, std::string_view id);
// A built-in theme as it is; custom CSS tidied and matched byte for byte
// against the entries (the latest updated wins), else added under a free
// name ("N", "N (2)", ...).
utils::Result<Theme> find_or_add_custom_colors(const SharedColors& colors, std::string_view name, ThemesConfig& list);
bool colors_belong_to_current_theme(std::string_view id, const AppConfig& config,
    const std::vector<ListedTheme>& themes);

// A new, empty list made now.
ThemesConfig new_themes_config();

struct LoadedThemesConfig {
    ThemesConfig list;
    bool refuse_saves = false;
};
LoadedThemesConfig load_themes_config(const fs::path& path);
utils::Result<void> write_themes_config(const ThemesConfig& list, const fs::path& path, bool refuse);

using ColorsChange = std::function<void(ThemesConfig&)>;

class ThemesConfigStore {
public:
    // Loads the file now.
    ThemesConfigStore(fs::path path, std::atomic<std::uint32_t>& generation);

    ThemesConfig snapshot();
    // Runs the change and saves; a failed save puts the list back, is logged
    // and queued as a notice, and comes back as the error.
    utils::Result<void> update(const ColorsChange& change);

    struct FindOrAdd {
        utils::Result<Theme> theme;
        bool save_failed = false;
    };
    // find_or_add_custom_colors under the lock, saved when the list
    // changed; a failed save puts the list back and is logged and queued.
    // The generation is not moved.
    FindOrAdd find_or_add_saved(const SharedColors& colors, std::string_view name);
    void notify_changed() { m_generation.fetch_add(1); }

private:
    utils::Result<void> save_locked();

    std::mutex m_lock;
    fs::path m_path;
    ThemesConfig m_list;
    bool m_refuse_saves = false;
    std::atomic<std::uint32_t>& m_generation;
};

extern std::atomic<std::uint32_t> THEMES_CONFIG_GENERATION;

// The process's list over themes.json in the data folder.
ThemesConfigStore& themes_config();
ThemesConfig themes_config_snapshot();
utils::Result<void> update_themes_config(const ColorsChange& change);
void notify_themes_config_changed();

} // namespace state
