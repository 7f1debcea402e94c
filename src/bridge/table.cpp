// The one command table and the push events.
#include "bridge/bridge.h"

#include <array>

namespace bridge {

namespace {

using T = FieldType;
constexpr std::array<Field, 0> NONE {};
constexpr std::array<Field, 2> SWITCH { { { "key", T::String }, { "value", T::Bool } } };
constexpr std::array<Field, 1> VALUE { { { "value", T::Bool } } };
constexpr std::array<Field, 2> LOG_LINE { { { "level", T::String }, { "text", T::String } } };
constexpr std::array<Field, 1> COUNT { { { "count", T::Number } } };
constexpr std::array<Field, 1> ID { { { "id", T::String } } };
constexpr std::array<Field, 1> TOKEN { { { "token", T::String } } };
constexpr std::array<Field, 1> PURPOSE { { { "purpose", T::String } } };
constexpr std::array<Field, 1> PACK_ID { { { "pack_id", T::String } } };
constexpr std::array<Field, 1> THEME_ID { { { "theme_id", T::String } } };
constexpr std::array<Field, 1> LATEST_VERSION { { { "latest_version", T::String } } };
constexpr std::array<Field, 1> PERCENT { { { "percent", T::Number } } };
constexpr std::array<Field, 2> KIND_ID { { { "kind", T::String }, { "id", T::String } } };
constexpr std::array<Field, 2> KIND_VOLUME { { { "kind", T::String }, { "volume", T::Number } } };
constexpr std::array<Field, 2> KIND_VALUE { { { "kind", T::String }, { "value", T::Bool } } };
constexpr std::array<Field, 2> ID_VOLUME { { { "id", T::String }, { "volume", T::Number } } };
constexpr std::array<Field, 2> PLACE_KIND { { { "place", T::String }, { "kind", T::String } } };
constexpr std::array<Field, 2> TOKEN_HINT { { { "token", T::String }, { "kind_hint", T::Number } } };
constexpr std::array<Field, 3> TOKEN_HINT_MODE { { { "token", T::String }, { "kind_hint", T::Number },
    { "mode", T::String } } };
constexpr std::array<Field, 1> NOTICE_ID { { { "id", T::Number } } };
constexpr std::array<Field, 1> DEVICE { { { "id", T::OptionalString } } };
constexpr std::array<Field, 3> LOOK_TEXT { { { "part", T::String }, { "field", T::String },
    { "value", T::OptionalString } } };
constexpr std::array<Field, 3> LOOK_FLAG { { { "part", T::String }, { "field", T::String }, { "value", T::Bool } } };
constexpr std::array<Field, 2> PART_VALUE { { { "part", T::String }, { "value", T::Bool } } };
constexpr std::array<Field, 1> PART { { { "part", T::String } } };
constexpr std::array<Field, 3> COLORS_SAVE { { { "id", T::OptionalString }, { "name", T::String },
    { "css", T::String } } };
constexpr std::array<Field, 2> ID_NAME { { { "id", T::String }, { "name", T::String } } };
constexpr std::array<Field, 4> PUT_ON { { { "offer_id", T::Number }, { "colors", T::Bool }, { "logo", T::Bool },
    { "background", T::Bool } } };

const std::array<Command, 75> COMMANDS { {
    { "ui.snapshot", NONE, ui::snapshot },
    { "ui.mounted", NONE, ui::mounted },
    { "config.get", NONE, config::get },
    { "settings.setSwitch", SWITCH, settings::set_switch },
    { "log.write", LOG_LINE, log::write },
    { "window.startDrag", NONE, window::start_drag },
    { "window.minimize", NONE, window::minimize },
    { "window.hide", NONE, window::hide },
    { "window.close", NONE, window::close },
    { "app.info", NONE, app::info },
    { "app.openAppDirectory", NONE, app::open_app_directory },
    { "app.webAddresses", NONE, app::web_addresses },
    { "notices.showFile", NOTICE_ID, notices::show_file },
    { "packs.list", NONE, packs::list },
    { "packs.refresh", NONE, packs::refresh },
    { "packs.reloadCurrent", NONE, packs::reload_current },
    { "packs.select", KIND_ID, packs::select },
    { "packs.togglePin", ID, packs::toggle_pin },
    { "packs.openFolder", ID, packs::open_folder },
    { "packs.openKindFolder", PLACE_KIND, packs::open_kind_folder },
    { "packs.delete", ID, packs::remove },
    { "files.choose", PURPOSE, nullptr, files::choose },
    { "packs.checkZip", TOKEN, nullptr, packs::check_zip },
    { "packs.zipInstallPlan", TOKEN_HINT, nullptr, packs::zip_install_plan },
    { "packs.installZip", TOKEN_HINT_MODE, nullptr, packs::install_zip },
    { "library.lookupPack", PACK_ID, nullptr, library::lookup_pack },
    { "library.installPack", PACK_ID, nullptr, library::install_pack },
    { "themes.openFile", TOKEN, nullptr, themes::open_file },
    { "themes.lookupLibrary", THEME_ID, nullptr, themes::lookup_library },
    { "themes.downloadLibrary", THEME_ID, nullptr, themes::download_library },
    { "themes.putOn", PUT_ON, nullptr, themes::put_on },
    { "themes.undoLook", NONE, themes::undo_look },
    { "images.store", TOKEN, nullptr, images::store },
    { "sound.previewVolume", KIND_VOLUME, sound::preview_volume },
    { "sound.saveVolume", KIND_VOLUME, sound::save_volume },
    { "sound.setEnabled", VALUE, sound::set_enabled },
    { "sound.setKindEnabled", KIND_VALUE, sound::set_kind_enabled },
    { "devices.outputs", NONE, devices::outputs },
    { "devices.refresh", NONE, devices::refresh },
    { "devices.test", ID, devices::test },
    { "devices.select", DEVICE, devices::select },
    { "updates.check", NONE, nullptr, updates::check },
    { "updates.savedOffer", NONE, updates::saved_offer },
    { "updates.install", LATEST_VERSION, updates::install },
    { "updates.clearStaleFailure", LATEST_VERSION, updates::clear_stale_failure },
    { "settings.resetDefaults", NONE, settings::reset_defaults },
    { "app.codeSite", NONE, app::code_site },
    { "log.lines", COUNT, log::lines },
    { "log.export", NONE, log::export_file },
    { "log.verbose", NONE, log::verbose },
    { "log.setVerbose", VALUE, log::set_verbose },
    { "mood.state", NONE, mood::state },
    { "mood.togglePlaying", NONE, mood::toggle_playing },
    { "mood.toggleMute", NONE, mood::toggle_mute },
    { "mood.setGlobalVolume", PERCENT, mood::set_global_volume },
    { "mood.toggleSound", ID, mood::toggle_sound },
    { "mood.setSoundVolume", ID_VOLUME, mood::set_sound_volume },
    { "mood.removeSound", ID, mood::remove_sound },
    { "mood.save", NONE, mood::save },
    { "mood.importSound", TOKEN, nullptr, mood::import_sound },
    { "look.setColors", KIND_ID, look::set_colors },
    { "look.setText", LOOK_TEXT, look::set_text },
    { "look.setFlag", LOOK_FLAG, look::set_flag },
    { "look.setEnabled", PART_VALUE, look::set_enabled },
    { "look.reset", PART, look::reset },
    { "colors.save", COLORS_SAVE, colors::save },
    { "colors.delete", ID, colors::remove },
    { "themes.starters", NONE, themes::starters },
    { "themes.select", KIND_ID, nullptr, themes::select },
    { "themes.duplicate", KIND_ID, themes::duplicate },
    { "themes.delete", ID, themes::remove },
    { "themes.rename", ID_NAME, themes::rename },
    { "themes.share", KIND_ID, nullptr, themes::share },
    { "themes.shareCurrent", NONE, nullptr, themes::share_current },
    { "themes.pickFile", NONE, nullptr, themes::pick_file },
} };

// The last is the window's own: what a drag of files onto it does.
constexpr std::array<std::string_view, 15> EVENTS {
    "config", "savedThemes", "themesConfig", "notices", "noticesWithdrawn", "keyState", "refresh", "update",
    "logGeneration",
    "packLink", "themeFile", "themeLink", "outputDevices", "mood",
    "themeDrag",
};

} // namespace

std::span<const Command> command_table()
{
    return COMMANDS;
}

std::span<const std::string_view> push_events()
{
    return EVENTS;
}

} // namespace bridge
