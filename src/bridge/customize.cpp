// look.*, colors.* and the theme cards' themes.*: what the Customize page
// changes. Look edits go through update_look, so the look save follows
// 300 ms after the last of a burst; colours-list and saved-themes changes
// reach the page (a pump pass) before the reply that names them.
#include "bridge/bridge.h"
#include "bridge/page_records.h"

#include "libs/shell/deep_link.h"
#include "libs/shell/file_dialogs.h"
#include "libs/themes/carried_images.h"
#include "libs/themes/custom_images.h"
#include "libs/themes/customizer.h"
#include "state/theme_share.h"
#include "utils/notice.h"

namespace bridge {

namespace {

libs::themes::ThemeStores& stores()
{
    return libs::themes::process_theme_stores();
}

utils::Result<Value> edited(WindowedApp& app, utils::Result<libs::themes::LookEdit> edit)
{
    if (edit.is_error())
        return edit.release_error();
    libs::themes::update_look(stores(), edit.value());
    return config_reply(app);
}

// The colours list and the saved themes before the settings that name them.
Value passed_config(WindowedApp& app)
{
    app.pump().pass();
    return config_reply(app);
}

utils::Result<libs::themes::ThemeRef> theme_ref(const ThemeRefParams& params)
{
    return libs::themes::find_theme_ref(stores(), params.kind, params.id);
}

} // namespace

namespace look {

utils::Result<Value> set_colors(WindowedApp& app, const ColorsChoiceParams& params)
{
    auto colors = libs::themes::colors_choice(params.kind, params.id);
    if (colors.is_error())
        return colors.release_error();
    return edited(app,
        libs::themes::LookEdit([colors = colors.value()](libs::themes::AppConfig& config) { config.theme = colors; }));
}

utils::Result<Value> set_text(WindowedApp& app, const LookTextParams& params)
{
    auto part = TRY(libs::themes::look_part(params.part));
    return edited(app, libs::themes::look_text_edit(part, params.field, params.value));
}

utils::Result<Value> set_flag(WindowedApp& app, const LookFlagParams& params)
{
    auto part = TRY(libs::themes::look_part(params.part));
    return edited(app, libs::themes::look_flag_edit(part, params.field, params.value));
}

utils::Result<Value> set_enabled(WindowedApp& app, const PartValueParams& params)
{
    auto part = TRY(libs::themes::look_part(params.part));
    return edited(app, libs::themes::look_enabled_edit(part, params.value));
}

utils::Result<Value> reset(WindowedApp& app, const PartParams& params)
{
    auto part = TRY(libs::themes::look_part(params.part));
    return edited(app, libs::themes::look_reset_edit(part));
}

} // namespace look

namespace colors {

utils::Result<Value> save(WindowedApp& app, const ColorsSaveParams& params)
{
    auto saved = TRY(libs::themes::save_colors(stores(), params.id, params.name, params.css));
    auto out = Value::object();
    out.set("id", saved.id);
    out.set("css", saved.css);
    out.set("config", passed_config(app));
    return out;
}

utils::Result<Value> remove(WindowedApp& app, const IdParams& params)
{
    libs::themes::delete_colors(stores(), params.id);
    return passed_config(app);
}

} // namespace colors

namespace themes {

utils::Result<Value> starters(WindowedApp&, const NoParams&)
{
    auto out = Value::array();
    for (const auto& starter : libs::themes::starter_themes()) {
        auto look = libs::themes::look_with_starter_image_urls(starter.id, starter.file);
        out.push(utils::json::record_value(
            StarterTheme { starter.id, starter.file.name, state::colors_of(look), look.logo, look.background }));
    }
    return out;
}

namespace {

utils::Result<Value> select_now(WindowedApp& app, const libs::themes::ThemeRef& ref)
{
    // Its failures are its own notices.
    auto changed = libs::themes::put_on_theme(stores(), ref);
    auto out = Value::object();
    out.set("changed", changed.is_ok() && changed.value());
    out.set("config", passed_config(app));
    return out;
}

} // namespace

// A starter theme's pictures are stored on a job thread first.
void select(WindowedApp& app, const ThemeRefParams& params, Done done)
{
    auto ref = theme_ref(params);
    if (ref.is_error())
        return done(ref.release_error());
    if (ref->kind != libs::themes::ThemeRef::Kind::Starter || ref->starter->file.images.empty()
        || libs::themes::is_theme_on(ref.value(), stores().current_config()))
        return done(select_now(app, ref.value()));
    answer_after_job<bool>(
        app, std::move(done),
        [starter = ref->starter, folder = stores().image_folder, owned = stores().owned_list]() -> utils::Result<bool> {
            for (const auto& [name, bytes] : starter->file.images)
                (void)libs::themes::store_custom_image(folder, owned, bytes);
            return true;
        },
        [&app, ref = ref.value()](utils::Result<bool>) { return select_now(app, ref); });
}

utils::Result<Value> duplicate(WindowedApp& app, const ThemeRefParams& params)
{
    auto ref = TRY(theme_ref(params));
    auto copied = libs::themes::duplicate_theme(stores(), ref);
    app.pump().pass();
    // The one failure that has no notice of its own.
    if (copied.is_error() && copied.error().message() == "This theme has no colors to copy.")
        return copied.release_error();
    return Value();
}

utils::Result<Value> remove(WindowedApp& app, const IdParams& params)
{
    // Every other failure was told by its own notice.
    auto deleted = libs::themes::delete_saved_theme(stores(), params.id);
    if (deleted.is_error() && deleted.error().message() == libs::themes::UNKNOWN_SAVED_THEME)
        return deleted.release_error();
    return passed_config(app);
}

utils::Result<Value> rename(WindowedApp& app, const RenameParams& params)
{
    auto name = state::clean_name(params.name, 64);
    if (!name)
        return utils::Error("Give it a name first.");
    TRY(libs::themes::rename_saved_theme(stores(), params.id, std::move(*name)));
    app.pump().pass();
    return Value();
}

namespace {

libs::shell::FileFilter theme_filter()
{
    return { "Clackwave theme", { "kxtheme" } };
}

// Asks where, then writes the file on a job thread; every outcome is a
// notice, and the reply comes once the share has ended.
void share_source(WindowedApp& app, libs::themes::ShareSource source, Done done)
{
    std::string suggested = libs::themes::share_file_name(source.name());
    libs::shell::choose_save(app, "Save theme", theme_filter(), std::move(suggested),
        [&app, source = std::move(source), done = std::move(done)](
            std::optional<std::filesystem::path> chosen) mutable {
            if (!chosen)
                return done(Value());
            answer_after_job<std::filesystem::path>(
                app, std::move(done),
                [source = std::move(source), chosen = *chosen, folder = stores().image_folder] {
                    return libs::themes::write_shared_theme(source, chosen, folder);
                },
                [](utils::Result<std::filesystem::path> written) -> utils::Result<Value> {
                    libs::themes::report_share(written);
                    return Value();
                },
                std::string(libs::themes::SHARE_STOPPED));
        });
}

} // namespace

void share(WindowedApp& app, const ThemeRefParams& params, Done done)
{
    auto ref = theme_ref(params);
    if (ref.is_error())
        return done(ref.release_error());
    share_source(app, libs::themes::share_source_of(ref.value()), std::move(done));
}

void share_current(WindowedApp& app, const NoParams&, Done done)
{
    share_source(app, libs::themes::current_share_source(stores()), std::move(done));
}

// A picked file goes the way of a theme file named at launch: to the page's
// import dialog.
void pick_file(WindowedApp& app, const NoParams&, Done done)
{
    libs::shell::choose_open(app, "Import theme", theme_filter(),
        [done = std::move(done)](std::optional<std::filesystem::path> path) {
            if (path)
                libs::shell::queue_theme_file(std::move(*path));
            done(Value());
        });
}

} // namespace themes

} // namespace bridge
