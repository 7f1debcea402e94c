#include "state/saved_themes.h"

#include "platform/file.h"
#include "state/json_store.h"
#include "state/paths.h"
#include "state/soundpack_library/identifiers.h"
#include "state/theme_share.h"
#include "utils/change_signal.h"
#include "utils/log.h"
#include "utils/notice.h"

#include <cstring>

namespace state {

using utils::NoticeKind;
using utils::json::Kind;
using utils::json::NumberKind;

std::atomic<std::uint64_t> SAVED_THEMES_CHANGES { 0 };

std::string_view state_message(SavedThemesState state)
{
    return state == SavedThemesState::Newer ? NEWER_MESSAGE : COULD_NOT_OPEN_MESSAGE;
}

namespace {

bool is_current_format(const Value& format)
{
    return format.is_number() && format.number_kind() == NumberKind::Unsigned && format.as_u64_bits() <= 1;
}

void queue_state_notice(SavedThemesState state)
{
    if (state != SavedThemesState::Usable)
        utils::push_notice(NoticeKind::Error, state_message(state));
}

SavedThemes damaged(const fs::path& path)
{
    utils::warn_line("❌ saved_themes.json is damaged");
    SavedThemes store;
    auto outcome = set_aside_damaged_file(path);
    if (auto* moved = std::get_if<SetAsideMoved>(&outcome)) {
        store.damaged_copy = moved->path;
        utils::warn("   The damaged saved_themes.json was kept at: {}", moved->path.string());
        utils::push_notice_owned(NoticeKind::Error,
            fmt::format("Your saved themes were damaged. A copy was kept at {}.", moved->path.string()),
            utils::ShowFile { moved->path });
    } else if (auto* failed = std::get_if<SetAsideFailed>(&outcome)) {
        utils::warn("   Could not set the damaged file aside, leaving it untouched: {}", failed->message);
        store.state = SavedThemesState::CouldNotOpen;
    }
    return store;
}

// Keys of the old object that the new one lacks are carried over.
void carry_unknown_keys(Value& fresh, const Value* old)
{
    if (!old || !old->is_object() || !fresh.is_object())
        return;
    for (const auto& member : old->members()) {
        if (!fresh.find(member.key))
            fresh.set(member.key, member.value);
    }
}

} // namespace

SavedThemes load_saved_themes(const fs::path& path)
{
    SavedThemes store;
    auto bytes = platform::read_file(path);
    if (bytes.is_error()) {
        if (bytes.error().code() == ENOENT)
            return store;
        utils::warn("❌ Could not read '{}', leaving it untouched: {}", path.string(),
            bytes.error().code() ? std::strerror(bytes.error().code()) : bytes.error().message());
        store.state = SavedThemesState::CouldNotOpen;
        queue_state_notice(store.state);
        return store;
    }
    auto parsed = utils::json::parse(bytes.value());
    if (parsed.is_error() || !parsed.value().is_object()) {
        store = damaged(path);
        queue_state_notice(store.state);
        return store;
    }
    Value document = parsed.release_value().canonical();
    const Value* format = document.find("format");
    const Value* themes = document.find("themes");
    if (format && !is_current_format(*format))
        store.state = SavedThemesState::Newer;
    else if (!themes || !themes->is_array()) {
        store = damaged(path);
        queue_state_notice(store.state);
        return store;
    }
    std::vector<Value> elements;
    if (themes && themes->is_array())
        elements = themes->items();
    for (auto& member : document.members()) {
        if (member.key != "format" && member.key != "themes")
            store.extra.insert_or_assign(member.key, std::move(member.value));
    }
    bool any_unusable = false;
    store.entries = collect_saved_theme_entries(std::move(elements), any_unusable);
    if (any_unusable) {
        store.some_unreadable = true;
        utils::warn_line("⚠️  Some saved themes could not be read and were left as they are");
    }
    queue_state_notice(store.state);
    return store;
}

const std::array<utils::json::OutField<SavedTheme>, 11> SavedTheme::JSON_FIELDS {
    utils::json::out_field<&SavedTheme::id>("id"),
    utils::json::out_field<&SavedTheme::name>("name"),
    utils::json::custom_field<SavedTheme>("kind", "ThemeKind",
        [](const SavedTheme& theme) { return Value(theme_kind_name(theme.kind)); }),
    utils::json::out_field<&SavedTheme::library_id>("library_id"),
    utils::json::out_field<&SavedTheme::library_checksum>("library_checksum"),
    utils::json::out_field<&SavedTheme::fingerprint>("fingerprint"),
    utils::json::out_field<&SavedTheme::colors>("colors"),
    utils::json::out_field<&SavedTheme::logo>("logo"),
    utils::json::out_field<&SavedTheme::background>("background"),
    utils::json::out_field<&SavedTheme::created_at>("created_at"),
    utils::json::out_field<&SavedTheme::updated_at>("updated_at"),
};

Value saved_theme_to_value(const SavedTheme& theme)
{
    // In ascending key order at every level, as the file has always held it.
    Value out = utils::json::record_value(SavedTheme::JSON_FIELDS, theme);
    for (const auto& [key, value] : theme.other_keys)
        out.set(key, value);
    return out.canonical();
}

Value saved_themes_document(const SavedThemes& store)
{
    Value themes = Value::array();
    for (const auto& entry : store.entries) {
        if (entry.kind == SavedThemeEntry::Kind::Unusable || (entry.as_found && !entry.changed)) {
            themes.push(entry.as_found ? *entry.as_found : Value());
            continue;
        }
        Value fresh = saved_theme_to_value(*entry.record);
        if (entry.as_found) {
            for (const char* part : { "logo", "background" }) {
                Value* now = fresh.find(part);
                if (now && now->is_object())
                    carry_unknown_keys(*now, entry.as_found->find(part));
            }
        }
        themes.push(std::move(fresh));
    }
    Value document = Value::object();
    for (const auto& [key, value] : store.extra)
        document.set(key, value);
    document.set("format", Value::from_u64(1));
    document.set("themes", std::move(themes));
    return document.canonical();
}

utils::Result<void> write_saved_themes(const SavedThemes& store, const fs::path& path)
{
    return write_atomic(saved_themes_document(store), path);
}

utils::Result<void> check_saved_themes(std::vector<SavedThemeEntry>& entries)
{
    for (auto& entry : entries) {
        if (entry.kind == SavedThemeEntry::Kind::Unusable || !entry.changed || !entry.record)
            continue;
        const SavedTheme& theme = *entry.record;
        if (const auto* custom = std::get_if<SharedColors::Custom>(&theme.colors.value);
            custom && tidy_css(custom->css).empty()) {
            utils::warn("❌ Not saving theme '{}': its colors clean to nothing", theme.name);
            return utils::Error("Its colors have nothing this app can use.");
        }
        auto cleaned = sanitize_saved_theme(theme);
        if (!cleaned) {
            utils::warn("❌ Not saving theme '{}': it has a value this app cannot use", theme.name);
            return utils::Error("It has a color or image this app cannot use.");
        }
        entry.record = std::move(cleaned);
    }
    return {};
}

bool remove_saved_theme_by_id(std::vector<SavedThemeEntry>& entries, std::string_view id)
{
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->kind == SavedThemeEntry::Kind::Usable && it->record && it->record->id == id) {
            entries.erase(it);
            return true;
        }
    }
    return false;
}

SavedTheme new_saved_theme(std::string name, const ThemeLook& look, ThemeKind kind, utils::UtcTime now)
{
    SavedTheme theme;
    theme.id = state::soundpack_library::random_uuid_v4();
    theme.name = std::move(name);
    theme.kind = kind;
    theme.colors = colors_of(look);
    theme.logo = look.logo;
    theme.background = look.background;
    theme.created_at = now;
    theme.updated_at = now;
    return theme;
}

std::optional<SavedTheme> saved_theme_from_look(std::string name, const ThemeLook& look, utils::UtcTime now)
{
    if (!std::holds_alternative<SharedColors>(look.colors))
        return std::nullopt;
    return new_saved_theme(std::move(name), look, ThemeKind::Mine, now);
}

void push_new_saved_theme(std::vector<SavedThemeEntry>& entries, SavedTheme theme)
{
    SavedThemeEntry entry;
    entry.kind = SavedThemeEntry::Kind::Usable;
    entry.record = std::move(theme);
    entry.changed = true;
    entries.push_back(std::move(entry));
}

namespace {

SavedThemeEntry* find_entry(std::vector<SavedThemeEntry>& entries, std::string_view id)
{
    for (auto& entry : entries) {
        if (entry.kind == SavedThemeEntry::Kind::Usable && entry.record && entry.record->id == id)
            return &entry;
    }
    return nullptr;
}

} // namespace

std::string add_imported_or_library_theme(std::vector<SavedThemeEntry>& entries, std::string name,
    const ThemeLook& look, const ThemeSource& source, utils::UtcTime now)
{
    for (auto& entry : entries) {
        if (entry.kind != SavedThemeEntry::Kind::Usable || !entry.record)
            continue;
        SavedTheme& theme = *entry.record;
        if (const auto* imported = std::get_if<ImportedSource>(&source)) {
            if (theme.kind == ThemeKind::Imported && theme.fingerprint == imported->fingerprint)
                return theme.id;
        } else {
            const auto& library = std::get<LibrarySource>(source);
            if (theme.kind == ThemeKind::Library && theme.library_id == library.library_id) {
                theme.name = std::move(name);
                theme.colors = colors_of(look);
                theme.logo = look.logo;
                theme.background = look.background;
                theme.library_checksum = library.checksum;
                theme.updated_at = now;
                entry.changed = true;
                return theme.id;
            }
        }
    }
    bool imported = std::holds_alternative<ImportedSource>(source);
    SavedTheme theme = new_saved_theme(std::move(name), look, imported ? ThemeKind::Imported : ThemeKind::Library, now);
    if (imported) {
        theme.fingerprint = std::get<ImportedSource>(source).fingerprint;
    } else {
        theme.library_id = std::get<LibrarySource>(source).library_id;
        theme.library_checksum = std::get<LibrarySource>(source).checksum;
    }
    std::string id = theme.id;
    push_new_saved_theme(entries, std::move(theme));
    return id;
}

void replace_theme_look(std::vector<SavedThemeEntry>& entries, std::string_view id, const ThemeLook& look,
    utils::UtcTime now)
{
    if (auto* entry = find_entry(entries, id)) {
        entry->record->colors = colors_of(look);
        entry->record->logo = look.logo;
        entry->record->background = look.background;
        entry->record->updated_at = now;
        entry->changed = true;
    }
}

bool rename_saved_theme(std::vector<SavedThemeEntry>& entries, std::string_view id, std::string name)
{
    auto* entry = find_entry(entries, id);
    if (!entry)
        return false;
    entry->record->name = std::move(name);
    entry->changed = true;
    return true;
}

ThemeLook look_of(const SavedTheme& theme)
{
    return ThemeLook { theme.colors, theme.logo, theme.background };
}

SavedThemesStore::SavedThemesStore(fs::path path, std::atomic<std::uint64_t>& changes)
    : m_path(std::move(path))
    , m_store(load_saved_themes(m_path))
    , m_changes(changes)
{
}

SavedThemes SavedThemesStore::snapshot()
{
    std::lock_guard lock(m_lock);
    return m_store;
}

utils::Result<bool> SavedThemesStore::update(const SavedThemesChange& change)
{
    std::optional<utils::Error> failure;
    {
        std::lock_guard lock(m_lock);
        if (m_store.state != SavedThemesState::Usable)
            return utils::Error(std::string(state_message(m_store.state)));
        SavedThemes backup = m_store;
        change(m_store);
        if (m_store == backup)
            return false;
        auto checked = check_saved_themes(m_store.entries);
        if (checked.is_ok()) {
            auto written = write_saved_themes(m_store, m_path);
            if (written.is_error())
                failure = written.release_error();
        } else {
            failure = checked.release_error();
        }
        if (failure)
            m_store = std::move(backup);
    }
    if (failure) {
        utils::warn("❌ Failed to save saved_themes.json: {}", failure->message());
        utils::push_notice_owned(NoticeKind::Error, fmt::format("Could not save your theme. {}", failure->message()));
        return std::move(*failure);
    }
    m_changes.fetch_add(1);
    utils::notify();
    return true;
}

SavedThemesStore& saved_themes_store()
{
    static SavedThemesStore store(data_dir() / "saved_themes.json", SAVED_THEMES_CHANGES);
    return store;
}

SavedThemes saved_themes_snapshot()
{
    return saved_themes_store().snapshot();
}

utils::Result<bool> update_saved_themes(const SavedThemesChange& change)
{
    return saved_themes_store().update(change);
}

} // namespace state
