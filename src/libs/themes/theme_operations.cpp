#include "libs/themes/theme_operations.h"

#include "libs/themes/carried_images.h"
#include "libs/themes/custom_images.h"
#include "libs/themes/theme_file.h"
#include "platform/file.h"
#include "state/theme_share.h"
#include "utils/log.h"
#include "utils/notice.h"

#include <mutex>

namespace libs::themes {

using state::ListedKind;
using state::MissingColors;
using state::SavedThemes;
using state::SavedThemesState;
using utils::NoticeKind;

ThemeStores& process_theme_stores()
{
    static ThemeStores stores {
        [] { return state::current_config(); },
        [](const state::ConfigChange& change) { return state::update_config(change); },
        state::saved_themes_store(),
        state::themes_config(),
        custom_images_dir(),
        owned_images_path(),
    };
    return stores;
}

std::vector<ListedTheme> listed_themes(ThemeStores& stores, const SavedThemes& store)
{
    return listed_themes(store, stores.image_folder, stores.owned_list);
}

// --- Undo ---------------------------------------------------------------------

namespace {

struct UndoPair {
    LookSettings before;
    LookSettings after;
};
std::mutex UNDO_LOOK_LOCK;
std::optional<UndoPair> UNDO_LOOK;

} // namespace

bool remember_look_undo(const LookSettings& before, const LookSettings& after)
{
    std::lock_guard lock(UNDO_LOOK_LOCK);
    if (before == after)
        return false;
    UNDO_LOOK = UndoPair { before, after };
    return true;
}

std::optional<LookSettings> take_look_undo(const LookSettings& current)
{
    std::lock_guard lock(UNDO_LOOK_LOCK);
    auto pair = std::move(UNDO_LOOK);
    UNDO_LOOK.reset();
    if (!pair || !(pair->after == current))
        return std::nullopt;
    return pair->before;
}

// --- The pending save ----------------------------------------------------------

namespace {

struct PendingLookSave {
    std::optional<std::string> previous_name;
    Clock::time_point edited_at;
};
std::mutex PENDING_LOOK_SAVE_LOCK;
std::optional<PendingLookSave> PENDING_LOOK_SAVE;

std::optional<LookSaveRequest> take_pending(std::optional<Clock::time_point> due_by)
{
    std::lock_guard lock(PENDING_LOOK_SAVE_LOCK);
    if (!PENDING_LOOK_SAVE)
        return std::nullopt;
    if (due_by && *due_by - PENDING_LOOK_SAVE->edited_at < std::chrono::milliseconds(300))
        return std::nullopt;
    LookSaveRequest request { PENDING_LOOK_SAVE->previous_name };
    PENDING_LOOK_SAVE.reset();
    return request;
}

} // namespace

void update_look(ThemeStores& stores, const LookEdit& edit, Clock::time_point now)
{
    auto previous = state::previous_look_name(stores.current_config());
    stores.update_config(edit);
    std::lock_guard lock(PENDING_LOOK_SAVE_LOCK);
    if (PENDING_LOOK_SAVE)
        PENDING_LOOK_SAVE->edited_at = now;
    else
        PENDING_LOOK_SAVE = PendingLookSave { std::move(previous), now };
}

std::optional<Clock::time_point> look_save_due()
{
    std::lock_guard lock(PENDING_LOOK_SAVE_LOCK);
    if (!PENDING_LOOK_SAVE)
        return std::nullopt;
    return PENDING_LOOK_SAVE->edited_at + std::chrono::milliseconds(300);
}

bool look_save_tick(ThemeStores& stores, Clock::time_point now)
{
    auto request = take_pending(now);
    if (!request)
        return false;
    (void)save_look_on_screen(stores, true, request);
    return true;
}

bool look_save_pending()
{
    std::lock_guard lock(PENDING_LOOK_SAVE_LOCK);
    return PENDING_LOOK_SAVE.has_value();
}

std::optional<std::string> flush_pending_look_save(ThemeStores& stores)
{
    return run_look_save(stores, true, take_pending(std::nullopt));
}

std::optional<std::string> run_look_save(ThemeStores& stores, bool notify,
    const std::optional<LookSaveRequest>& request)
{
    if (request) {
        if (auto message = save_look_on_screen(stores, notify, request))
            return message;
    }
    return save_look_on_screen(stores, notify, std::nullopt);
}

// --- The save of the look on screen --------------------------------------------

namespace {

struct Keep {};
struct PutColorsBack {
    state::SharedColors colors;
    std::string name;
};
struct UpdateActive {
    std::string id;
    ThemeLook look;
};
struct SwitchTo {
    std::string id;
};
struct SaveAsNew {
    std::string name;
    ThemeLook look;
};
struct ClearActive {};
using LookSaveOutcome = std::variant<Keep, PutColorsBack, UpdateActive, SwitchTo, SaveAsNew, ClearActive>;

const ListedTheme* find_listed(const std::vector<ListedTheme>& themes, std::string_view id)
{
    for (const auto& theme : themes) {
        if (theme.id == id)
            return &theme;
    }
    return nullptr;
}

bool later(const utils::UtcTime& a, const utils::UtcTime& b)
{
    return std::tie(a.seconds, a.nanoseconds) > std::tie(b.seconds, b.nanoseconds);
}

LookSaveOutcome decide(const AppConfig& config, const ThemeLook& look, const std::vector<ListedTheme>& listed,
    SavedThemesState state, const std::optional<LookSaveRequest>& request)
{
    const ListedTheme* active = config.active_theme_id ? find_listed(listed, *config.active_theme_id) : nullptr;
    if (std::holds_alternative<MissingColors>(look.colors)) {
        if (active && std::holds_alternative<state::SharedColors>(active->look.colors))
            return PutColorsBack { state::colors_of(active->look), active->name };
        return Keep {};
    }
    auto cleaned = state::comparable_look(look);
    if (!cleaned) {
        utils::warn_line("⚠️  The look on screen has a value a saved theme cannot hold, so it is not saved as one");
        return Keep {};
    }
    bool is_default = *cleaned == state::default_look();
    bool usable = state == SavedThemesState::Usable;
    auto search = [&]() -> LookSaveOutcome {
        const ListedTheme* best = nullptr;
        for (const auto& theme : listed) {
            if (request && theme.kind == ListedKind::Mine)
                continue;
            if (!state::look_matches_theme(*cleaned, theme.look))
                continue;
            if (!best || kind_preference(theme.kind) < kind_preference(best->kind)
                || (kind_preference(theme.kind) == kind_preference(best->kind)
                    && later(theme.updated_at, best->updated_at)))
                best = &theme;
        }
        if (best)
            return SwitchTo { best->id };
        if (!usable)
            return Keep {};
        std::string name;
        if (active)
            name = state::unique_copy_name(active->name, "my copy", listed);
        else if (request && request->previous_name == std::optional<std::string>("Default"))
            name = state::unique_copy_name("Default", "my copy", listed);
        else
            name = state::next_my_theme_name(listed);
        return SaveAsNew { std::move(name), *cleaned };
    };
    if (active) {
        if (state::look_matches_theme(*cleaned, active->look))
            return Keep {};
        if (active->kind == ListedKind::Mine)
            return usable ? LookSaveOutcome(UpdateActive { active->id, *cleaned }) : LookSaveOutcome(Keep {});
        if (is_default)
            return ClearActive {};
        return search();
    }
    if (is_default)
        return config.active_theme_id ? LookSaveOutcome(ClearActive {}) : LookSaveOutcome(Keep {});
    return search();
}

utils::Result<state::Theme> put_colors_back(ThemeStores& stores, const state::SharedColors& colors,
    std::string_view name)
{
    return std::move(stores.colors.find_or_add_saved(colors, name).theme);
}

} // namespace

std::optional<std::string> save_look_on_screen(ThemeStores& stores, bool notify,
    const std::optional<LookSaveRequest>& request)
{
    for (int pass = 0; pass < 2; ++pass) {
        SavedThemes store = stores.saved.snapshot();
        AppConfig config = stores.current_config();
        state::ThemesConfig colors = stores.colors.snapshot();
        ThemeLook look = state::look_on_screen(config, colors);
        auto listed = listed_themes(stores, store);
        LookSaveOutcome outcome = decide(config, look, listed, store.state, request);

        if (std::holds_alternative<Keep>(outcome))
            return std::nullopt;
        if (auto* update = std::get_if<UpdateActive>(&outcome)) {
            auto result = stores.saved.update([&](SavedThemes& s) {
                state::replace_theme_look(s.entries, update->id, update->look, utils::utc_now());
            });
            return result.is_error() ? std::optional<std::string>(result.error().message()) : std::nullopt;
        }
        if (auto* target = std::get_if<SwitchTo>(&outcome)) {
            stores.update_config([id = target->id](AppConfig& c) { c.active_theme_id = id; });
            return std::nullopt;
        }
        if (std::holds_alternative<ClearActive>(outcome)) {
            stores.update_config([](AppConfig& c) { c.active_theme_id.reset(); });
            return std::nullopt;
        }
        if (auto* fresh = std::get_if<SaveAsNew>(&outcome)) {
            auto record = state::saved_theme_from_look(fresh->name, fresh->look, utils::utc_now());
            if (!record)
                return std::nullopt;
            utils::info("💾 Saving the look on screen as '{}'", fresh->name);
            std::string id = record->id;
            auto result = stores.saved.update([&](SavedThemes& s) { state::push_new_saved_theme(s.entries, *record); });
            if (result.is_error())
                return result.error().message();
            stores.update_config([id](AppConfig& c) { c.active_theme_id = id; });
            return std::nullopt;
        }
        auto& back = std::get<PutColorsBack>(outcome);
        if (pass == 1) {
            utils::warn("⚠️  The colors of '{}' are still missing after putting them back", back.name);
            return std::nullopt;
        }
        state::ThemesConfig before = stores.colors.snapshot();
        auto theme = put_colors_back(stores, back.colors, back.name);
        if (notify && !(stores.colors.snapshot() == before))
            stores.colors.notify_changed();
        if (theme.is_error()) {
            utils::warn("❌ Could not put the colors of '{}' back: {}", back.name, theme.error().message());
            return std::nullopt;
        }
        utils::info("🎨 Put the colors of '{}' back in the colors list", back.name);
        stores.update_config([t = theme.value()](AppConfig& c) { c.theme = t; });
    }
    return std::nullopt;
}

void record_look_at_startup(ThemeStores& stores)
{
    (void)save_look_on_screen(stores, false, std::nullopt);
    if (stores.saved.snapshot().state == SavedThemesState::Usable)
        spawn_unused_image_cleanup();
}

// --- Operations ------------------------------------------------------------------

bool is_theme_on(const ThemeRef& theme, const AppConfig& config)
{
    switch (theme.kind) {
    case ThemeRef::Kind::Default:
        return state::is_default_look_on(config);
    case ThemeRef::Kind::Saved:
        return config.active_theme_id && *config.active_theme_id == theme.saved->id;
    case ThemeRef::Kind::Starter:
        return config.active_theme_id && *config.active_theme_id == starter_listed_id(theme.starter->id);
    }
    return false;
}

void put_on_theme_look(AppConfig& config, const state::Theme& theme, const ThemeRef& ref, bool& undo_kept,
    const fs::path& image_folder, const fs::path& owned_list)
{
    LookSettings before = config.look_settings();
    ThemeLook look = state::default_look();
    if (ref.kind == ThemeRef::Kind::Starter)
        look = look_with_saved_images(ref.starter->file, image_folder, owned_list);
    else if (ref.kind == ThemeRef::Kind::Saved)
        look = state::look_of(*ref.saved);
    state::apply_theme_look(look, theme, config);
    switch (ref.kind) {
    case ThemeRef::Kind::Default:
        config.active_theme_id.reset();
        break;
    case ThemeRef::Kind::Saved:
        config.active_theme_id = ref.saved->id;
        break;
    case ThemeRef::Kind::Starter:
        config.active_theme_id = starter_listed_id(ref.starter->id);
        break;
    }
    undo_kept = remember_look_undo(before, config.look_settings());
}

std::optional<std::string> saved_themes_guard(ThemeStores& stores)
{
    auto state = stores.saved.snapshot().state;
    if (state == SavedThemesState::Usable)
        return std::nullopt;
    std::string message(state_message(state));
    utils::push_notice(NoticeKind::Error, message);
    return message;
}

ThemeRef refresh_theme_ref(const ThemeRef& ref, const SavedThemes& store)
{
    if (ref.kind != ThemeRef::Kind::Saved)
        return ref;
    for (const auto& entry : store.entries) {
        if (entry.kind == state::SavedThemeEntry::Kind::Usable && entry.record && entry.record->id == ref.saved->id)
            return ThemeRef::of(*entry.record);
    }
    return ref;
}

utils::Result<state::Theme> put_theme_colors(ThemeStores& stores, const state::SharedColors& colors,
    std::string_view name)
{
    state::ThemesConfig before = stores.colors.snapshot();
    auto result = stores.colors.find_or_add_saved(colors, name);
    if (!(stores.colors.snapshot() == before))
        stores.colors.notify_changed();
    if (result.theme.is_error() && !result.save_failed)
        utils::push_notice_owned(NoticeKind::Error,
            fmt::format("Could not put {} on. {}", name, result.theme.error().message()));
    return std::move(result.theme);
}

utils::Result<void> save_theme_images(ThemeStores& stores, const StarterTheme& theme)
{
    for (const auto& [name, bytes] : theme.file.images) {
        auto stored = store_custom_image(stores.image_folder, stores.owned_list, bytes);
        if (stored.is_error())
            return utils::Error(fmt::format("Could not save the theme's images. {}", stored.error().message()));
    }
    return {};
}

namespace {

utils::Error message_error(std::string message)
{
    return utils::Error(std::move(message));
}

std::string theme_name(const ThemeRef& ref)
{
    switch (ref.kind) {
    case ThemeRef::Kind::Saved:
        return ref.saved->name;
    case ThemeRef::Kind::Starter:
        return ref.starter->file.name;
    case ThemeRef::Kind::Default:
        break;
    }
    return "Default";
}

bool is_saved_theme(const SavedThemes& store, std::string_view id)
{
    return std::any_of(store.entries.begin(), store.entries.end(), [&](const state::SavedThemeEntry& entry) {
        return entry.kind == state::SavedThemeEntry::Kind::Usable && entry.record && entry.record->id == id;
    });
}

utils::Result<void> as_result(const utils::Result<bool>& changed)
{
    if (changed.is_error())
        return changed.error();
    return {};
}

} // namespace

utils::Result<bool> put_on_theme(ThemeStores& stores, const ThemeRef& theme)
{
    if (auto message = flush_pending_look_save(stores))
        return message_error(*message);
    if (is_theme_on(theme, stores.current_config()))
        return false;
    ThemeRef ref = refresh_theme_ref(theme, stores.saved.snapshot());
    state::Theme colors = state::Theme::built_in(state::BuiltInTheme::System);
    if (ref.kind == ThemeRef::Kind::Starter) {
        if (auto saved = save_theme_images(stores, *ref.starter); saved.is_error()) {
            utils::push_notice_owned(NoticeKind::Error,
                fmt::format("Could not put {} on. {}", ref.starter->file.name, saved.error().message()));
            return saved.error();
        }
        colors = TRY(put_theme_colors(stores, state::colors_of(ref.starter->file.look), ref.starter->file.name));
    } else if (ref.kind == ThemeRef::Kind::Saved) {
        colors = TRY(put_theme_colors(stores, ref.saved->colors, ref.saved->name));
    }
    bool undo_kept = false;
    stores.update_config([&](AppConfig& config) {
        put_on_theme_look(config, colors, ref, undo_kept, stores.image_folder, stores.owned_list);
    });
    return undo_kept;
}

utils::Result<void> delete_saved_theme(ThemeStores& stores, std::string_view id)
{
    if (auto message = flush_pending_look_save(stores))
        return message_error(*message);
    if (auto message = saved_themes_guard(stores))
        return message_error(*message);
    std::string target(id);
    if (!is_saved_theme(stores.saved.snapshot(), target))
        return utils::Error(std::string(UNKNOWN_SAVED_THEME));
    stores.update_config([&](AppConfig& config) { state::clear_active_theme_if_deleted(config, target); });
    return as_result(stores.saved.update([&](SavedThemes& s) { state::remove_saved_theme_by_id(s.entries, target); }));
}

utils::Result<void> duplicate_theme(ThemeStores& stores, const ThemeRef& theme)
{
    if (auto message = flush_pending_look_save(stores))
        return message_error(*message);
    if (auto message = saved_themes_guard(stores))
        return message_error(*message);
    ThemeRef ref = refresh_theme_ref(theme, stores.saved.snapshot());
    if (ref.kind == ThemeRef::Kind::Starter) {
        if (auto saved = save_theme_images(stores, *ref.starter); saved.is_error()) {
            utils::push_notice_owned(NoticeKind::Error,
                fmt::format("Could not copy {}. {}", ref.starter->file.name, saved.error().message()));
            return saved.error();
        }
    }
    auto listed = listed_themes(stores, stores.saved.snapshot());
    std::string name = state::unique_copy_name(theme_name(ref), "copy", listed);
    ThemeLook look = state::default_look();
    if (ref.kind == ThemeRef::Kind::Starter)
        look = look_with_saved_images(ref.starter->file, stores.image_folder, stores.owned_list);
    else if (ref.kind == ThemeRef::Kind::Saved)
        look = state::look_of(*ref.saved);
    auto record = state::saved_theme_from_look(std::move(name), look, utils::utc_now());
    if (!record)
        return utils::Error("This theme has no colors to copy.");
    return as_result(stores.saved.update([&](SavedThemes& s) { state::push_new_saved_theme(s.entries, *record); }));
}

utils::Result<void> rename_saved_theme(ThemeStores& stores, std::string_view id, std::string name)
{
    std::string target(id);
    bool found = false;
    TRY(stores.saved.update([&](SavedThemes& s) { found = state::rename_saved_theme(s.entries, target, name); }));
    if (!found)
        return utils::Error(std::string(UNKNOWN_SAVED_THEME));
    return {};
}

std::optional<ThemeRef> current_theme_if_unchanged(ThemeStores& stores)
{
    if (flush_pending_look_save(stores))
        return std::nullopt;
    AppConfig config = stores.current_config();
    state::ThemesConfig colors = stores.colors.snapshot();
    SavedThemes store = stores.saved.snapshot();
    if (!config.active_theme_id) {
        if (config.theme == state::Theme::built_in(state::BuiltInTheme::System) && !config.enable_logo_customization
            && !config.enable_background_customization)
            return ThemeRef::default_look();
        return std::nullopt;
    }
    ThemeLook on_screen = state::look_on_screen(config, colors);
    for (const auto& entry : store.entries) {
        if (entry.kind == state::SavedThemeEntry::Kind::Usable && entry.record
            && entry.record->id == *config.active_theme_id) {
            if (state::look_matches_theme(on_screen, state::look_of(*entry.record)))
                return ThemeRef::of(*entry.record);
            return std::nullopt;
        }
    }
    for (const auto& starter : starter_themes()) {
        if (starter_listed_id(starter.id) != *config.active_theme_id)
            continue;
        auto look = look_with_saved_images(starter.file, stores.image_folder, stores.owned_list);
        if (state::look_matches_theme(on_screen, look))
            return ThemeRef::of(starter);
        return std::nullopt;
    }
    return std::nullopt;
}

utils::Result<ImportedTheme> save_imported_theme(ThemeStores& stores, state::ThemeFile theme,
    const std::vector<fs::path>& created_images, LookParts parts, const state::ThemeSource& source)
{
    auto delete_created = [&] {
        for (const auto& file : created_images)
            (void)platform::remove_file(file);
    };
    std::optional<state::Theme> colors;
    if (parts.colors) {
        std::optional<utils::Result<state::Theme>> added;
        auto saved = stores.colors.update([&](state::ThemesConfig& list) {
            added = state::find_or_add_custom_colors(state::colors_of(theme.look), theme.name, list);
        });
        if (saved.is_error()) {
            delete_created();
            return saved.error();
        }
        if (!added) {
            delete_created();
            return utils::Error("Could not save the theme.");
        }
        if (added->is_error()) {
            delete_created();
            return added->error();
        }
        colors = added->value();
    }
    std::optional<std::string> id;
    auto stored = stores.saved.update([&](SavedThemes& s) {
        id = state::add_imported_or_library_theme(s.entries, theme.name, theme.look, source, utils::utc_now());
    });
    if (stored.is_error())
        return stored.error();
    if (!id)
        return utils::Error("Could not save the theme.");
    state::keep_chosen_parts(theme, parts);
    return ImportedTheme { std::move(theme), std::move(*id), std::move(colors) };
}

utils::Result<void> begin_theme_import(ThemeStores& stores)
{
    if (auto message = flush_pending_look_save(stores))
        return message_error(*message);
    if (auto message = saved_themes_guard(stores))
        return message_error(*message);
    return {};
}

utils::Result<void> finish_theme_import(ThemeStores& stores, state::ThemeFile theme,
    const std::vector<fs::path>& created_images, const state::ThemeSource& source, LookParts parts)
{
    ImportedTheme imported = TRY(save_imported_theme(stores, std::move(theme), created_images, parts, source));
    LookSettings before;
    stores.update_config([&](AppConfig& config) {
        before = config.look_settings();
        state::apply_look_parts(imported.theme, imported.colors, parts, config);
        config.active_theme_id = imported.id;
    });
    // A part put on alone may make a look of its own: it is recorded before
    // the pair, so the undo compares against the look that stays on screen.
    (void)flush_pending_look_save(stores);
    remember_look_undo(before, stores.current_config().look_settings());
    return {};
}

utils::Result<void> import_theme_flow(ThemeStores& stores, state::ThemeFile theme, const state::ThemeSource& source,
    LookParts parts)
{
    TRY(begin_theme_import(stores));
    auto created = TRY(keep_theme_file_images(theme, stores.image_folder, stores.owned_list));
    return finish_theme_import(stores, std::move(theme), created, source, parts);
}

void undo_theme_import(ThemeStores& stores)
{
    bool undone = false;
    stores.update_config([&](AppConfig& config) {
        auto before = take_look_undo(config.look_settings());
        if (!before)
            return;
        config.apply_look_settings(*before);
        undone = true;
    });
    if (!undone)
        utils::push_notice(NoticeKind::Success, "Nothing to undo. The look changed since.");
}

} // namespace libs::themes
