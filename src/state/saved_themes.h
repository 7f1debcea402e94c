#pragma once
// The saved themes: saved_themes.json and the one process-wide store of it.
//
// The file is read once, on first use. A file that cannot be read, that
// comes from a newer version, or that was damaged and could not be set
// aside puts the store in a state that refuses every change for the rest of
// the run, so nothing on disk is overwritten. A damaged file is moved aside
// (never over an existing copy) and the store starts empty. Entries that
// cannot be read are kept as found and written back unchanged, and so is
// every entry nothing has changed since it was read.
//
// Readers take snapshots; every change goes through update(), which runs
// it under the store's lock, checks the changed records, replaces the file
// atomically and raises SAVED_THEMES_CHANGES; a failed check or write puts
// the store back as it was. Any thread; the lock is held for the whole of
// an update, and log lines, notices and the counter come after it.

#include "state/theme_look.h"
#include "state/theme_records.h"
#include "utils/json/json.h"
#include "utils/result.h"
#include "utils/rfc3339.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace state {

namespace fs = std::filesystem;
using utils::json::Value;

enum class SavedThemesState { CouldNotOpen, Newer, Usable };

struct SavedThemes {
    std::vector<SavedThemeEntry> entries;
    std::optional<fs::path> damaged_copy;
    std::map<std::string, Value> extra; // top-level keys other than format and themes
    bool some_unreadable = false;
    SavedThemesState state = SavedThemesState::Usable;
    bool operator==(const SavedThemes&) const = default;
};

inline constexpr std::string_view COULD_NOT_OPEN_MESSAGE
    = "Could not open your saved themes, so theme changes will not be saved for now. Restart Clackwave to try again.";
inline constexpr std::string_view NEWER_MESSAGE
    = "Your saved themes come from a newer Clackwave. Update Clackwave to change them.";
// The refusal of a store that is not usable.
std::string_view state_message(SavedThemesState state);

// Reads the file (logging and queueing the notices of what it found).
SavedThemes load_saved_themes(const fs::path& path);
// The file's JSON: format 1, the kept top-level keys, every entry (as found
// when untouched), every object's keys in byte order.
Value saved_themes_document(const SavedThemes& store);
utils::Result<void> write_saved_themes(const SavedThemes& store, const fs::path& path);
// One record with all eleven keys and its kept extra keys.
Value saved_theme_to_value(const SavedTheme& theme);

// Cleans every changed record in place; the first that cannot be saved
// fails with the sentence for the user.
utils::Result<void> check_saved_themes(std::vector<SavedThemeEntry>& entries);
bool remove_saved_theme_by_id(std::vector<SavedThemeEntry>& entries, std::string_view id);

// New records: a random version-4 id, created and updated `now`.
SavedTheme new_saved_theme(std::string name, const ThemeLook& look, ThemeKind kind, utils::UtcTime now);
// A mine record from a look; none when the look's colours are missing.
std::optional<SavedTheme> saved_theme_from_look(std::string name, const ThemeLook& look, utils::UtcTime now);
void push_new_saved_theme(std::vector<SavedThemeEntry>& entries, SavedTheme theme);

struct ImportedSource {
    std::string fingerprint;
};
struct LibrarySource {
    std::string library_id;
    std::string checksum;
};
using ThemeSource = std::variant<ImportedSource, LibrarySource>;
// The same imported theme (by fingerprint) is kept once; a library theme
// (by id) is updated in place; anything else is appended. The id that now
// holds the theme.
std::string add_imported_or_library_theme(std::vector<SavedThemeEntry>& entries, std::string name,
    const ThemeLook& look, const ThemeSource& source, utils::UtcTime now);
// The first readable entry with the id gets the look and `updated_at`.
void replace_theme_look(std::vector<SavedThemeEntry>& entries, std::string_view id, const ThemeLook& look,
    utils::UtcTime now);
// The first readable entry with the id gets the name; `updated_at` stays.
// False when no readable entry has the id.
bool rename_saved_theme(std::vector<SavedThemeEntry>& entries, std::string_view id, std::string name);
// The look of a readable record.
ThemeLook look_of(const SavedTheme& theme);

using SavedThemesChange = std::function<void(SavedThemes&)>;

class SavedThemesStore {
public:
    // Loads the file now.
    SavedThemesStore(fs::path path, std::atomic<std::uint64_t>& changes);

    SavedThemes snapshot();
    // True when the store changed (and was written).
    utils::Result<bool> update(const SavedThemesChange& change);

private:
    std::mutex m_lock;
    fs::path m_path;
    SavedThemes m_store;
    std::atomic<std::uint64_t>& m_changes;
};

// Raised by one after every change that was written.
extern std::atomic<std::uint64_t> SAVED_THEMES_CHANGES;

// The process's store over saved_themes.json in the data folder.
SavedThemesStore& saved_themes_store();
SavedThemes saved_themes_snapshot();
utils::Result<bool> update_saved_themes(const SavedThemesChange& change);

} // namespace state
