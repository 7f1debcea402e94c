#include "libs/themes/customizer.h"

#include "libs/themes/custom_images.h"
#include "platform/file.h"
#include "state/theme_share.h"
#include "utils/notice.h"
#include "utils/text.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace libs::themes {

using state::BackgroundChange;
using state::LogoChange;
using utils::NoticeKind;

// --- Look edits ------------------------------------------------------------

utils::Result<LookPart> look_part(std::string_view name)
{
    if (name == "logo")
        return LookPart::Logo;
    if (name == "background")
        return LookPart::Background;
    return utils::Error(fmt::format("There is no part of the look called \"{}\".", name));
}

namespace {

template<typename Record, typename Member>
struct RecordField {
    std::string_view name;
    Member Record::*member;
};

constexpr std::array<RecordField<state::LogoCustomization, std::string>, 5> LOGO_COLORS { {
    { "border_color", &state::LogoCustomization::border_color },
    { "text_color", &state::LogoCustomization::text_color },
    { "shadow_color", &state::LogoCustomization::shadow_color },
    { "background_color", &state::LogoCustomization::background_color },
    { "muted_background", &state::LogoCustomization::muted_background },
} };
constexpr std::array<RecordField<state::LogoCustomization, std::optional<std::string>>, 2> LOGO_IMAGES { {
    { "background_image", &state::LogoCustomization::background_image },
    { "muted_background_image", &state::LogoCustomization::muted_background_image },
} };
constexpr std::array<RecordField<state::LogoCustomization, bool>, 3> LOGO_FLAGS { {
    { "use_background_image", &state::LogoCustomization::use_background_image },
    { "use_muted_background_image", &state::LogoCustomization::use_muted_background_image },
    { "dimmed_when_muted", &state::LogoCustomization::dimmed_when_muted },
} };
constexpr std::array<RecordField<state::BackgroundCustomization, std::string>, 1> BACKGROUND_COLORS { {
    { "background_color", &state::BackgroundCustomization::background_color },
} };
constexpr std::array<RecordField<state::BackgroundCustomization, std::optional<std::string>>, 1> BACKGROUND_IMAGES { {
    { "background_image", &state::BackgroundCustomization::background_image },
} };
constexpr std::array<RecordField<state::BackgroundCustomization, bool>, 1> BACKGROUND_FLAGS { {
    { "use_image", &state::BackgroundCustomization::use_image },
} };

template<typename Fields>
auto find_field(const Fields& fields, std::string_view name) -> decltype(&fields[0])
{
    for (const auto& field : fields) {
        if (field.name == name)
            return &field;
    }
    return nullptr;
}

utils::Error no_such_setting(std::string_view field)
{
    return utils::Error(fmt::format("There is no look setting \"{}\".", field));
}

bool usable_text(std::string_view value)
{
    if (value.size() > MAX_LOOK_VALUE || !utils::is_valid_utf8(value))
        return false;
    return utils::strip_control_chars(value).size() == value.size();
}

// A picked image in the store, or a web address; blank means none.
bool usable_image_reference(const std::string& value)
{
    std::string_view trimmed = utils::trim(value);
    if (trimmed.empty())
        return true;
    if (trimmed.starts_with("https://"))
        return trimmed.size() > 8;
    return custom_image_path("/", trimmed).has_value();
}

LookEdit logo_edit(LogoChange change)
{
    return [change = std::move(change)](AppConfig& config) { state::edit_logo(config, change); };
}

LookEdit background_edit(BackgroundChange change)
{
    return [change = std::move(change)](AppConfig& config) { state::edit_background(config, change); };
}

} // namespace

utils::Result<LookEdit> look_text_edit(LookPart part, std::string_view field, const std::optional<std::string>& value)
{
    if (value && !usable_text(*value))
        return utils::Error(std::string(UNUSABLE_VALUE));
    bool is_logo = part == LookPart::Logo;
    const auto* logo_color = is_logo ? find_field(LOGO_COLORS, field) : nullptr;
    const auto* logo_image = is_logo ? find_field(LOGO_IMAGES, field) : nullptr;
    const auto* background_color = is_logo ? nullptr : find_field(BACKGROUND_COLORS, field);
    const auto* background_image = is_logo ? nullptr : find_field(BACKGROUND_IMAGES, field);
    if ((logo_color || background_color) && !value)
        return utils::Error(fmt::format("The look setting \"{}\" needs a text.", field));
    if ((logo_image || background_image) && value && !usable_image_reference(*value))
        return utils::Error(std::string(UNUSABLE_VALUE));
    if (logo_color)
        return logo_edit([m = logo_color->member, text = *value](state::LogoCustomization& r) { r.*m = text; });
    if (logo_image)
        return logo_edit([m = logo_image->member, value](state::LogoCustomization& r) { r.*m = value; });
    if (background_color)
        return background_edit(
            [m = background_color->member, text = *value](state::BackgroundCustomization& r) { r.*m = text; });
    if (background_image)
        return background_edit(
            [m = background_image->member, value](state::BackgroundCustomization& r) { r.*m = value; });
    return no_such_setting(field);
}

utils::Result<LookEdit> look_flag_edit(LookPart part, std::string_view field, bool value)
{
    if (part == LookPart::Logo) {
        const auto* flag = find_field(LOGO_FLAGS, field);
        if (!flag)
            return no_such_setting(field);
        auto member = flag->member;
        return logo_edit([member, value](state::LogoCustomization& r) { r.*member = value; });
    }
    const auto* flag = find_field(BACKGROUND_FLAGS, field);
    if (!flag)
        return no_such_setting(field);
    auto member = flag->member;
    return background_edit([member, value](state::BackgroundCustomization& r) { r.*member = value; });
}

namespace {

template<typename Fields>
void add_names(std::vector<std::string_view>& names, const Fields& fields)
{
    for (const auto& field : fields)
        if (std::find(names.begin(), names.end(), field.name) == names.end())
            names.push_back(field.name);
}

} // namespace

std::vector<std::string_view> look_text_fields()
{
    std::vector<std::string_view> names;
    add_names(names, LOGO_COLORS);
    add_names(names, LOGO_IMAGES);
    add_names(names, BACKGROUND_COLORS);
    add_names(names, BACKGROUND_IMAGES);
    return names;
}

std::vector<std::string_view> look_flag_fields()
{
    std::vector<std::string_view> names;
    add_names(names, LOGO_FLAGS);
    add_names(names, BACKGROUND_FLAGS);
    return names;
}

LookEdit look_enabled_edit(LookPart part, bool enabled)
{
    if (part == LookPart::Logo)
        return [enabled](AppConfig& config) { state::set_logo_enabled(config, enabled); };
    return [enabled](AppConfig& config) { state::set_background_enabled(config, enabled); };
}

LookEdit look_reset_edit(LookPart part)
{
    if (part == LookPart::Logo)
        return state::reset_logo;
    return state::reset_background;
}

utils::Result<state::Theme> colors_choice(std::string_view kind, std::string_view id)
{
    if (kind == "built_in") {
        if (auto theme = state::built_in_theme_from_name(id))
            return state::Theme::built_in(*theme);
        return utils::Error(fmt::format("There is no built-in theme \"{}\".", id));
    }
    if (kind == "custom") {
        if (id.empty() || !usable_text(id))
            return utils::Error(std::string(UNUSABLE_VALUE));
        return state::Theme::custom(std::string(id));
    }
    return utils::Error(fmt::format("There is no kind of colors \"{}\".", kind));
}

// --- Colours list ----------------------------------------------------------

utils::Result<CheckedColors> check_colors_input(std::string_view name, std::string_view css)
{
    std::string_view trimmed = utils::trim(name);
    if (trimmed.empty())
        return utils::Error("Give it a name first.");
    std::string tidy = state::tidy_css(css);
    if (tidy.empty())
        return utils::Error(std::string(NO_COLORS_HERE));
    std::size_t lines = std::size_t(std::count(tidy.begin(), tidy.end(), '\n')) + (tidy.back() != '\n' ? 1 : 0);
    return CheckedColors { std::string(trimmed), std::move(tidy), state::count_css_declarations(css) > lines };
}

utils::Result<SavedColors> save_colors(ThemeStores& stores, const std::optional<std::string>& id, std::string_view name,
    std::string_view css)
{
    CheckedColors checked = TRY(check_colors_input(name, css));
    // The change's own outcome; the update reports only the save.
    std::optional<utils::Result<std::string>> outcome;
    TRY(stores.colors.update([&](state::ThemesConfig& list) {
        if (!id) {
            outcome = state::add_custom_colors(list, checked.name, "", checked.css);
            return;
        }
        auto updated = state::update_custom_colors(list, *id, checked.name, "", checked.css);
        outcome = updated.is_ok() ? utils::Result<std::string>(*id)
                                  : utils::Result<std::string>(updated.release_error());
    }));
    if (!outcome)
        return utils::Error("Could not save your colors.");
    std::string saved_id = TRY(std::move(*outcome));
    if (id)
        update_look(stores, [](AppConfig&) {});
    else
        update_look(stores, [saved_id](AppConfig& config) { config.theme = state::Theme::custom(saved_id); });
    return SavedColors { std::move(saved_id), std::move(checked.css) };
}

void delete_colors(ThemeStores& stores, std::string_view id)
{
    std::string target(id);
    auto saved = stores.colors.update(
        [&](state::ThemesConfig& list) { (void)state::delete_custom_colors(list, target); });
    if (saved.is_error())
        return;
    stores.update_config([&](AppConfig& config) {
        if (config.theme == state::Theme::custom(target))
            config.theme = state::Theme::built_in(state::BuiltInTheme::System);
    });
}

// --- Themes -----------------------------------------------------------------

utils::Result<ThemeRef> find_theme_ref(ThemeStores& stores, std::string_view kind, std::string_view id)
{
    if (kind == "default")
        return ThemeRef::default_look();
    if (kind == "starter") {
        if (const StarterTheme* starter = find_starter_theme(id))
            return ThemeRef::of(*starter);
        return utils::Error(std::string(THEME_GONE));
    }
    if (kind == "saved") {
        for (const auto& entry : stores.saved.snapshot().entries) {
            if (entry.kind == state::SavedThemeEntry::Kind::Usable && entry.record && entry.record->id == id)
                return ThemeRef::of(*entry.record);
        }
        return utils::Error(std::string(THEME_GONE));
    }
    return utils::Error(fmt::format("There is no kind of theme \"{}\".", kind));
}

// --- Sharing ----------------------------------------------------------------

std::string share_file_name(std::string_view name)
{
    std::string out(name);
    for (char& c : out) {
        if (std::strchr("\"*/:<>?\\|", c) && c != '\0')
            c = '-';
    }
    return out + ".kxtheme";
}

std::string ShareSource::name() const
{
    if (const auto* look = std::get_if<SharedLook>(&what))
        return look->name;
    return std::get<const StarterTheme*>(what)->file.name;
}

ShareSource share_source_of(const ThemeRef& theme)
{
    switch (theme.kind) {
    case ThemeRef::Kind::Saved:
        return { SharedLook { state::look_of(*theme.saved), theme.saved->name } };
    case ThemeRef::Kind::Starter:
        return { theme.starter };
    case ThemeRef::Kind::Default:
        break;
    }
    return { SharedLook { state::default_look(), "Default" } };
}

ShareSource current_share_source(ThemeStores& stores)
{
    if (auto theme = current_theme_if_unchanged(stores))
        return share_source_of(*theme);
    AppConfig config = stores.current_config();
    state::ThemesConfig colors = stores.colors.snapshot();
    return { SharedLook { state::look_on_screen(config, colors), colors_display_name(config, colors) } };
}

utils::Result<std::filesystem::path> write_shared_theme(const ShareSource& source, const std::filesystem::path& chosen,
    const std::filesystem::path& custom_folder, const ImageDownloader& download)
{
    using libs::themes::fetch_theme_image;
    auto target = TRY(theme_file_save_path(chosen));
    if (const auto* starter = std::get_if<const StarterTheme*>(&source.what)) {
        if (auto written = platform::replace_file(target.path, (*starter)->bytes); written.is_error())
            return utils::Error(fmt::format("Could not save the file: {}",
                written.error().code() ? std::strerror(written.error().code()) : written.error().message()));
        return target.path;
    }
    const auto& shared = std::get<SharedLook>(source.what);
    auto name = state::clean_name(shared.name, 64);
    if (!name)
        return utils::Error("Give the theme a name first.");
    if (!std::holds_alternative<state::SharedColors>(shared.look.colors))
        return utils::Error("The selected theme is missing. Pick a theme and try again.");
    ThemeFile file;
    file.name = std::move(*name);
    file.look.colors = shared.look.colors;
    auto carry = [&](const std::optional<std::string>& reference, std::string_view entry,
                     bool& in_use) -> utils::Result<std::optional<std::string>> {
        auto carried = TRY(
            fetch_theme_image(reference.value_or(""), entry, in_use, file.images, custom_folder, download));
        in_use = carried.has_value();
        return carried;
    };
    if (shared.look.logo) {
        state::LogoCustomization logo = *shared.look.logo;
        logo.background_image = TRY(carry(logo.background_image, "logo", logo.use_background_image));
        logo.muted_background_image = TRY(
            carry(logo.muted_background_image, "logo-muted", logo.use_muted_background_image));
        file.look.logo = std::move(logo);
    }
    if (shared.look.background) {
        state::BackgroundCustomization background = *shared.look.background;
        background.background_image = TRY(carry(background.background_image, "background", background.use_image));
        file.look.background = std::move(background);
    }
    TRY(export_theme_file(file, target.path));
    return target.path;
}

void report_share(const utils::Result<std::filesystem::path>& written)
{
    if (written.is_error()) {
        utils::push_notice(NoticeKind::Error, written.error().message());
        return;
    }
    utils::push_notice(NoticeKind::Success, "Saved. Your friend can double-click the file to use it.",
        utils::ShowFile { written.value() });
}

} // namespace libs::themes
