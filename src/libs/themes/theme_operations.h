#pragma once
// What the interface does with themes: every look edit (recorded for one
// automatic save per burst), the save of the look on screen as a theme, and
// the operations on themes (put on, delete, duplicate, rename, import, find
// the theme on screen) with the undo of the last theme put on. Each is a
// plain function the bridge wraps; each runs on the interface thread (the
// start-up recording on the main thread) and takes the stores' own locks
// only inside the call that changes them.
//
// ThemeStores names the stores an operation works on: the process's own
// (process_theme_stores) or a test's over a temporary folder.

#include "libs/themes/starter_themes.h"
#include "state/config.h"
#include "state/saved_themes.h"
#include "state/theme_look.h"
#include "state/themes_config.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace libs::themes {

namespace fs = std::filesystem;
using state::AppConfig;
using state::LookParts;
using state::LookSettings;
using state::ThemeLook;

struct ThemeStores {
    std::function<AppConfig()> current_config;
    std::function<bool(const state::ConfigChange&)> update_config;
    state::SavedThemesStore& saved;
    state::ThemesConfigStore& colors;
    fs::path image_folder;
    fs::path owned_list;
};
ThemeStores& process_theme_stores();

// Default, a saved theme or a starter theme.
struct ThemeRef {
    enum class Kind { Default, Saved, Starter } kind = Kind::Default;
    std::optional<state::SavedTheme> saved;
    const StarterTheme* starter = nullptr;

    static ThemeRef default_look() { return {}; }
    static ThemeRef of(state::SavedTheme theme) { return { Kind::Saved, std::move(theme), nullptr }; }
    static ThemeRef of(const StarterTheme& theme) { return { Kind::Starter, std::nullopt, &theme }; }
};

// --- Undo of the last look change ---------------------------------------------

// Keeps the pair when the look changed; an older pair stays otherwise.
bool remember_look_undo(const LookSettings& before, const LookSettings& after);
// The look from before, only while `current` is still the look after.
std::optional<LookSettings> take_look_undo(const LookSettings& current);

// --- Look edits and the automatic save ----------------------------------------

using Clock = std::chrono::steady_clock;
using LookEdit = std::function<void(AppConfig&)>;

// Applies the edit through the settings and records a pending save.
void update_look(ThemeStores& stores, const LookEdit& edit, Clock::time_point now = Clock::now());
// The interface's 50 ms tick: runs the pending save once 300 ms have passed
// since the last edit. True when it ran one.
bool look_save_tick(ThemeStores& stores, Clock::time_point now = Clock::now());
struct LookSaveRequest {
    std::optional<std::string> previous_name;
};
// Keeps the look on screen recorded as a theme; the store's message when it
// refused or failed to save.
std::optional<std::string> save_look_on_screen(ThemeStores& stores, bool notify,
    const std::optional<LookSaveRequest>& request);
std::optional<std::string> run_look_save(ThemeStores& stores, bool notify,
    const std::optional<LookSaveRequest>& request);
std::optional<std::string> flush_pending_look_save(ThemeStores& stores);
bool look_save_pending();
// When the pending save falls due (its quiet time after the last edit);
// none when nothing waits.
std::optional<Clock::time_point> look_save_due();

// Windowed start-up: records the look on screen, then starts the unused
// image clean-up when the saved themes can be changed.
void record_look_at_startup(ThemeStores& stores);

// --- Operations ---------------------------------------------------------------

bool is_theme_on(const ThemeRef& theme, const AppConfig& config);
// The settings edit that puts a theme on and keeps the undo pair.
void put_on_theme_look(AppConfig& config, const state::Theme& theme, const ThemeRef& ref, bool& undo_kept,
    const fs::path& image_folder, const fs::path& owned_list);

std::optional<std::string> saved_themes_guard(ThemeStores& stores);
ThemeRef refresh_theme_ref(const ThemeRef& ref, const state::SavedThemes& store);
utils::Result<state::Theme> put_theme_colors(ThemeStores& stores, const state::SharedColors& colors,
    std::string_view name);
utils::Result<void> save_theme_images(ThemeStores& stores, const StarterTheme& theme);

// True when the look changed (undo is offered).
utils::Result<bool> put_on_theme(ThemeStores& stores, const ThemeRef& theme);
// The refusal of a delete or a rename whose id names no saved theme.
inline constexpr std::string_view UNKNOWN_SAVED_THEME = "This theme is not among your saved themes.";
utils::Result<void> delete_saved_theme(ThemeStores& stores, std::string_view id);
utils::Result<void> duplicate_theme(ThemeStores& stores, const ThemeRef& theme);
utils::Result<void> rename_saved_theme(ThemeStores& stores, std::string_view id, std::string name);
std::optional<ThemeRef> current_theme_if_unchanged(ThemeStores& stores);

struct ImportedTheme {
    state::ThemeFile theme; // reduced to the chosen parts
    std::string id;
    std::optional<state::Theme> colors;
};
// Stores a theme whose images keep_theme_file_images already stored (their
// files in `created_images`, deleted when the colours cannot be added).
utils::Result<ImportedTheme> save_imported_theme(ThemeStores& stores, state::ThemeFile theme,
    const std::vector<fs::path>& created_images, LookParts parts, const state::ThemeSource& source);

// The import in its three steps, for a caller that stores the images off
// the interface thread: the pending look save and the store checks; then
// keep_theme_file_images (blocking, any thread); then the saved theme (and
// its colours) with the chosen parts written into the settings, the
// look save once more, and the undo pair.
utils::Result<void> begin_theme_import(ThemeStores& stores);
utils::Result<void> finish_theme_import(ThemeStores& stores, state::ThemeFile theme,
    const std::vector<fs::path>& created_images, const state::ThemeSource& source, LookParts parts);
// The import of an offered theme, in one call: the pending look save first, the store
// checks, the carried images kept as custom images, the saved theme (and
// its colours), then the chosen parts written into the settings with the
// saved theme's id, recorded for undo. The first failure's sentence.
utils::Result<void> import_theme_flow(ThemeStores& stores, state::ThemeFile theme, const state::ThemeSource& source,
    LookParts parts);
// Puts the look from before the last undoable change back while the look
// on screen is still the one that change made; else queues "Nothing to
// undo. The look changed since." and changes nothing.
void undo_theme_import(ThemeStores& stores);

// The selectable themes (saved, then starter), starter images saved.
std::vector<ListedTheme> listed_themes(ThemeStores& stores, const state::SavedThemes& store);

} // namespace libs::themes
