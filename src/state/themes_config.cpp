#include "state/themes_config.h"

#include "platform/file.h"
#include "state/json_store.h"
#include "state/paths.h"
#include "state/soundpack_library/identifiers.h"
#include "state/theme_share.h"
#include "utils/change_signal.h"
#include "utils/log.h"
#include "utils/notice.h"
#include "utils/text.h"

#include <algorithm>
#include <cstring>

namespace state {

using utils::NoticeKind;

std::atomic<std::uint32_t> THEMES_CONFIG_GENERATION { 0 };

namespace {

bool name_clashes(const ThemesConfig& list, std::string_view name, std::string_view except_id)
{
    std::string lowered = lower_name(name);
    for (const auto& [id, entry] : list.custom_themes) {
        if (id != except_id && lower_name(entry.name) == lowered)
            return true;
    }
    return false;
}

constexpr std::string_view NAME_FIRST = "Give it a name first.";
constexpr std::string_view NAME_TAKEN = "You already have one with this name. Pick another name.";
constexpr std::string_view NOT_FOUND = "Theme not found";

} // namespace

std::vector<const CustomThemeData*> sorted_custom_colors(const ThemesConfig& list)
{
    std::vector<const CustomThemeData*> out;
    for (const auto& [id, entry] : list.custom_themes)
        out.push_back(&entry);
    std::stable_sort(out.begin(), out.end(), [](const CustomThemeData* a, const CustomThemeData* b) {
        return std::tie(a->updated_at.seconds, a->updated_at.nanoseconds)
            > std::tie(b->updated_at.seconds, b->updated_at.nanoseconds);
    });
    return out;
}

utils::Result<std::string> add_custom_colors(ThemesConfig& list, std::string name, std::string description,
    std::string css)
{
    if (utils::trim(name).empty())
        return utils::Error(std::string(NAME_FIRST));
    if (name_clashes(list, name, {}))
        return utils::Error(std::string(NAME_TAKEN));
    std::string id = state::soundpack_library::random_uuid_v4();
    utils::UtcTime now = utils::utc_now();
    list.custom_themes[id] = CustomThemeData { id, std::move(name), std::move(description), std::move(css), now, now,
        false };
    list.last_updated = now;
    return id;
}

utils::Result<void> update_custom_colors(ThemesConfig& list, std::string_view id, std::string name,
    std::string description, std::string css)
{
    if (utils::trim(name).empty())
        return utils::Error(std::string(NAME_FIRST));
    if (name_clashes(list, name, id))
        return utils::Error(std::string(NAME_TAKEN));
    auto found = list.custom_themes.find(std::string(id));
    if (found == list.custom_themes.end())
        return utils::Error(std::string(NOT_FOUND));
    found->second.name = std::move(name);
    found->second.description = std::move(description);
    found->second.css = std::move(css);
    found->second.updated_at = utils::utc_now();
    list.last_updated = found->second.updated_at;
    return {};
}

utils::Result<void> delete_custom_colors(ThemesConfig& list, std::string_view id)
{
    if (list.custom_themes.erase(std::string(id)) == 0)
        return utils::Error(std::string(NOT_FOUND));
    list.last_updated = utils::utc_now();
    return {};
}

utils::Result<Theme> find_or_add_custom_colors(const SharedColors& colors, std::string_view name, ThemesConfig& list)
{
    if (const auto* built_in = std::get_if<SharedColors::BuiltIn>(&colors.value))
        return Theme::built_in(built_in->theme);
    std::string css = tidy_css(std::get<SharedColors::Custom>(colors.value).css);
    if (css.empty())
        return utils::Error("These colors have nothing this app can use.");
    const CustomThemeData* best = nullptr;
    for (const auto& [id, entry] : list.custom_themes) {
        if (entry.css != css)
            continue;
        auto key = std::tie(entry.updated_at.seconds, entry.updated_at.nanoseconds);
        if (!best || key > std::tie(best->updated_at.seconds, best->updated_at.nanoseconds)
            || (key == std::tie(best->updated_at.seconds, best->updated_at.nanoseconds) && entry.id < best->id))
            best = &entry;
    }
    if (best)
        return Theme::custom(best->id);
    std::string candidate(name);
    for (int n = 2; name_clashes(list, candidate, {}); ++n)
        candidate = fmt::format("{} ({})", name, n);
    return Theme::custom(TRY(add_custom_colors(list, candidate, "", css)));
}

bool colors_belong_to_current_theme(std::string_view id, const AppConfig& config,
    const std::vector<ListedTheme>& themes)
{
    const auto* custom = std::get_if<Theme::Custom>(&config.theme.value);
    if (!custom || custom->name != id || !config.active_theme_id)
        return false;
    return std::any_of(themes.begin(), themes.end(), [&](const auto& t) { return t.id == *config.active_theme_id; });
}

ThemesConfig new_themes_config()
{
    ThemesConfig list;
    list.last_updated = utils::utc_now();
    return list;
}

LoadedThemesConfig load_themes_config(const fs::path& path)
{
    if (path.has_parent_path()) {
        if (auto made = ensure_dir(path.parent_path()); made.is_error())
            utils::warn("Warning: Could not create themes data directory: {}", made.error().message());
    }
    enum class Outcome { Loaded, Created, Damaged, Unreadable } outcome = Outcome::Created;
    std::string reason;
    fs::path kept;
    ThemesConfig parsed_list;
    auto bytes = platform::read_file(path);
    if (bytes.is_ok()) {
        auto value = utils::json::parse(bytes.value());
        auto parsed = value.is_ok() ? ThemesConfig::deserialize(value.value())
                                    : utils::Result<ThemesConfig>(value.release_error());
        if (parsed.is_ok()) {
            outcome = Outcome::Loaded;
            parsed_list = parsed.release_value();
        } else {
            utils::warn("❌ themes.json is damaged: {}", parsed.error().message());
            auto aside = set_aside_damaged_file(path);
            if (auto* moved = std::get_if<SetAsideMoved>(&aside)) {
                outcome = Outcome::Damaged;
                kept = moved->path;
            } else if (auto* failed = std::get_if<SetAsideFailed>(&aside)) {
                outcome = Outcome::Unreadable;
                reason = fmt::format("could not set the damaged file aside: {}", failed->message);
            }
        }
    } else if (bytes.error().code() != ENOENT) {
        outcome = Outcome::Unreadable;
        reason = fmt::format("could not read '{}': {}", path.string(),
            bytes.error().code() ? std::strerror(bytes.error().code()) : bytes.error().message());
    }

    LoadedThemesConfig loaded;
    switch (outcome) {
    case Outcome::Loaded:
        utils::info("✅ Loaded themes configuration from {}", path.string());
        loaded.list = std::move(parsed_list);
        return loaded;
    case Outcome::Created:
    case Outcome::Damaged:
        loaded.list = new_themes_config();
        utils::info_line("📝 Creating new themes configuration");
        if (auto written = write_themes_config(loaded.list, path, false); written.is_error())
            utils::warn("❌ Failed to create initial themes.json: {}", written.error().message());
        if (outcome == Outcome::Damaged) {
            utils::warn("   The damaged themes.json was kept at: {}", kept.string());
            utils::push_notice_owned(NoticeKind::Error,
                fmt::format("Your colors list was damaged. A copy was kept at {}.", kept.string()),
                utils::ShowFile { kept });
        }
        return loaded;
    case Outcome::Unreadable:
        loaded.list = new_themes_config();
        loaded.refuse_saves = true;
        utils::warn("❌ Failed to load themes.json, leaving it untouched: {}", reason);
        utils::push_notice(NoticeKind::Error, COLORS_LIST_UNREADABLE);
        return loaded;
    }
    return loaded;
}

utils::Result<void> write_themes_config(const ThemesConfig& list, const fs::path& path, bool refuse)
{
    if (refuse)
        return utils::Error(std::string(COLORS_LIST_UNREADABLE));
    if (path.has_parent_path()) {
        if (auto made = ensure_dir(path.parent_path()); made.is_error())
            return utils::Error(fmt::format("Failed to create data directory: {}", made.error().message()));
    }
    TRY(write_atomic(list.serialize(), path));
    utils::info("💾 Saved themes configuration to {}", path.string());
    return {};
}

ThemesConfigStore::ThemesConfigStore(fs::path path, std::atomic<std::uint32_t>& generation)
    : m_path(std::move(path))
    , m_generation(generation)
{
    auto loaded = load_themes_config(m_path);
    m_list = std::move(loaded.list);
    m_refuse_saves = loaded.refuse_saves;
}

ThemesConfig ThemesConfigStore::snapshot()
{
    std::lock_guard lock(m_lock);
    return m_list;
}

utils::Result<void> ThemesConfigStore::save_locked()
{
    return write_themes_config(m_list, m_path, m_refuse_saves);
}

namespace {

void report_save_failure(const utils::Error& error)
{
    utils::warn("❌ Failed to save themes: {}", error.message());
    utils::push_notice_owned(NoticeKind::Error, fmt::format("Could not save your changes. {}", error.message()));
}

} // namespace

utils::Result<void> ThemesConfigStore::update(const ColorsChange& change)
{
    std::optional<utils::Error> failure;
    {
        std::lock_guard lock(m_lock);
        ThemesConfig backup = m_list;
        change(m_list);
        if (auto saved = save_locked(); saved.is_error()) {
            m_list = std::move(backup);
            failure = saved.release_error();
        }
    }
    if (failure) {
        report_save_failure(*failure);
        return std::move(*failure);
    }
    notify_changed();
    return {};
}

ThemesConfigStore::FindOrAdd ThemesConfigStore::find_or_add_saved(const SharedColors& colors, std::string_view name)
{
    std::optional<utils::Error> failure;
    FindOrAdd result { utils::Error("") };
    {
        std::lock_guard lock(m_lock);
        ThemesConfig backup = m_list;
        result.theme = find_or_add_custom_colors(colors, name, m_list);
        if (!(m_list == backup)) {
            if (auto saved = save_locked(); saved.is_error()) {
                m_list = std::move(backup);
                failure = saved.release_error();
            }
        }
    }
    if (failure) {
        report_save_failure(*failure);
        result.theme = std::move(*failure);
        result.save_failed = true;
    }
    return result;
}

ThemesConfigStore& themes_config()
{
    static ThemesConfigStore store(data_dir() / "themes.json", THEMES_CONFIG_GENERATION);
    return store;
}

ThemesConfig themes_config_snapshot()
{
    return themes_config().snapshot();
}

utils::Result<void> update_themes_config(const ColorsChange& change)
{
    return themes_config().update(change);
}

void notify_themes_config_changed()
{
    THEMES_CONFIG_GENERATION.fetch_add(1);
    utils::notify();
}

} // namespace state
