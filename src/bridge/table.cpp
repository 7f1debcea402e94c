// The one command table, the push events and the named types of the page's
// contract. tools/bridgegen writes ui/src/bridge/contract.gen.ts from what
// is declared here; a command is added by its line here and its body.
#include "bridge/bridge.h"
#include "bridge/library_records.h"
#include "bridge/page_records.h"

#include "libs/audio/device_manager.h"
#include "libs/online/update_state.h"
#include "libs/shell/state_pump.h"
#include "libs/shell/theme_drop.h"
#include "libs/themes/customizer.h"
#include "state/ambiance.h"
#include "state/app_config.h"
#include "state/keyboard.h"
#include "state/soundpack_library/identifiers.h"
#include "state/soundpack_library/metadata.h"
#include "state/theme_look.h"
#include "state/theme_records.h"

#include <array>

namespace bridge {

namespace {

using Push = PushEvent;

// The table's entry of a body: its record's fields and the thunk that reads
// the record before the body runs.
template<auto F>
struct Bound;

template<typename Record, utils::Result<Value> (*F)(WindowedApp&, const Record&)>
struct Bound<F> {
    static utils::Result<Value> run(WindowedApp& app, const Value& params)
    {
        auto record = TRY(read_record<Record>(params));
        return F(app, record);
    }
    static constexpr Body body = &run;
    static constexpr LaterBody later = nullptr;
    static constexpr std::span<const Field> fields = FIELDS_OF<Record>;
};

template<typename Record, void (*F)(WindowedApp&, const Record&, Done)>
struct Bound<F> {
    static void run(WindowedApp& app, const Value& params, Done done)
    {
        auto record = read_record<Record>(params);
        if (record.is_error())
            return done(record.release_error());
        F(app, record.value(), std::move(done));
    }
    static constexpr Body body = nullptr;
    static constexpr LaterBody later = &run;
    static constexpr std::span<const Field> fields = FIELDS_OF<Record>;
};

template<auto F>
constexpr Command command(std::string_view method, std::string_view result, Pushes pushes, std::string_view doc)
{
    return Command { method, Bound<F>::fields, Bound<F>::body, Bound<F>::later, result, pushes, doc };
}

const std::array COMMANDS {
    command<ui::snapshot>("ui.snapshot", "UiSnapshot", pushes(Push::Notices),
        "Reads every mirrored state and starts the pushes. Notices queued before the first call are pushed "
        "right after its reply."),
    command<ui::mounted>("ui.mounted", "null", pushes(Push::PackLink, Push::ThemeFile, Push::ThemeLink, Push::Update),
        "The first render is on screen: load the configured sound packs and run the start-up update check "
        "(once per process; later calls do nothing)."),
    command<config::get>("config.get", "ConfigSnapshot", pushes(), "The settings as they are now."),
    command<settings::set_switch>("settings.setSwitch", "ConfigSnapshot", pushes(Push::Mood),
        "Sets one on/off setting with its follow-up; replies with the settings after the change."),
    command<log::write>("log.write", "null", pushes(Push::LogGeneration),
        "Appends one line to the log (standard output or error and the log ring). \"debug\" lines are dropped "
        "while debug logging is off. At most 4096 characters; line breaks are kept, other control characters "
        "removed."),
    command<window::start_drag>("window.startDrag", "null", pushes(),
        "Starts moving the window with the mouse; sent from a primary-button mousedown in the title bar's "
        "drag area. The back end uses the button press it saw on the web view."),
    command<window::minimize>("window.minimize", "null", pushes(), ""),
    command<window::hide>("window.hide", "null", pushes(),
        "Hides the window to the tray (through the window request channel) and logs \"🔽 Window minimized to "
        "system tray\"."),
    command<window::close>("window.close", "null", pushes(), "Closes the window, which ends the program."),
    command<app::info>("app.info", "AppInfo", pushes(), ""),
    command<app::open_app_directory>("app.openAppDirectory", "null", pushes(),
        "Opens the working directory in the file manager; failures are logged by the back end and returned as "
        "the error."),
    command<app::web_addresses>("app.webAddresses", "{ website: string | null; pack_editor: string | null }", pushes(),
        "The product's website and its online sound-pack editor (scheme and host); null where this build has "
        "no address."),
    command<notices::show_file>("notices.showFile", "null", pushes(),
        "Reveals the file of a notice with a \"show_file\" action in the file manager; a failure is only "
        "logged."),
    command<packs::list>("packs.list", "PackList", pushes(), "The pack cache as it is now."),
    command<packs::refresh>("packs.refresh", "{ counter: number }", pushes(Push::Refresh),
        "Rescans the pack folders into the pack cache and raises the refresh counter (also pushed); replies "
        "with the new counter."),
    command<packs::reload_current>("packs.reloadCurrent", "null", pushes(),
        "Asks the engine to load the keyboard and mouse packs of the settings again."),
    command<packs::select>("packs.select", "ConfigSnapshot", pushes(),
        "Puts a pack in use: adds it to soundpacks_seen, sets keyboard_soundpack or mouse_soundpack, then "
        "asks the engine to load it with error recording."),
    command<packs::toggle_pin>("packs.togglePin", "ConfigSnapshot", pushes(),
        "Stars or unstars a pack for the Home list (the default pins of its kind are copied in first when the "
        "user has none of that kind)."),
    command<packs::open_folder>("packs.openFolder", "null", pushes(),
        "Shows the pack's folder in the file manager; the error is the failure text."),
    command<packs::open_kind_folder>("packs.openKindFolder", "null", pushes(),
        "Shows the built-in or the custom pack folder of a kind (the custom one is created first); nothing is "
        "reported."),
    command<packs::remove>("packs.delete", "null", pushes(),
        "Removes a custom pack's folder; built-in packs are refused."),
    command<files::choose>("files.choose", "ChosenFile | null", pushes(),
        "Shows the native open-file dialog for a purpose; null when cancelled."),
    command<packs::check_zip>("packs.checkZip", "{ pack_id: string }", pushes(),
        "The import's validation step for a chosen ZIP: basic file check, pack check and the pack's "
        "identifier."),
    command<packs::zip_install_plan>("packs.zipInstallPlan", "{ mode: \"install\" | \"update\" }", pushes(),
        "The import's conflict step: whether the pack is a new install or an update."),
    command<packs::install_zip>("packs.installZip", "{ name: string }", pushes(),
        "The import's install step; replies with the installed pack's name."),
    command<library::lookup_pack>("library.lookupPack", "{ pack: LibraryPack; install_state: PackInstallState }",
        pushes(), "Looks a pack up in the online library and checks the record."),
    command<library::install_pack>("library.installPack", "{ name: string }", pushes(Push::Refresh),
        "Downloads, verifies and installs the pack of the latest lookup of this id, then reloads the packs in "
        "use and refreshes the pack cache."),
    command<themes::open_file>("themes.openFile", "ThemeOffer", pushes(),
        "Reads a theme file the program was opened with."),
    command<themes::lookup_library>("themes.lookupLibrary", "null", pushes(),
        "Looks a theme up in the online library and checks the record."),
    command<themes::download_library>("themes.downloadLibrary", "ThemeOffer", pushes(),
        "Downloads and reads the theme of the latest lookup of this id."),
    command<themes::put_on>("themes.putOn", "ConfigSnapshot", pushes(Push::SavedThemes, Push::ThemesConfig),
        "Puts the chosen parts of an offer on (saved theme, colours, images, settings, undo record); replies "
        "with the settings after the change."),
    command<themes::undo_look>("themes.undoLook", "ConfigSnapshot",
        pushes(Push::SavedThemes, Push::ThemesConfig, Push::Notices),
        "Puts back the look from before the last undoable change when the look on screen is still the one it "
        "made; otherwise queues the notice \"Nothing to undo. The look changed since.\"."),
    command<images::store>("images.store", "{ url: string }", pushes(),
        "Stores a chosen image among the custom images; replies with its \"/custom-images/…\" address. The "
        "error is the store's message."),
    command<sound::preview_volume>("sound.previewVolume", "null", pushes(),
        "Sends a volume to the engine at once, without saving it (a slider move); refuses values that are not "
        "finite or outside 0 to 2."),
    command<sound::save_volume>("sound.saveVolume", "ConfigSnapshot", pushes(),
        "Stores `volume` or `mouse_volume` (saved when it changed) and sends it to the engine; the slider's "
        "settled value. Same refusals."),
    command<sound::set_enabled>("sound.setEnabled", "ConfigSnapshot", pushes(Push::Mood),
        "The master switch: stores `enable_sound`, tells the engine and has the tray redraw its \"Mute sounds\" "
        "mark."),
    command<sound::set_kind_enabled>("sound.setKindEnabled", "ConfigSnapshot", pushes(),
        "A volume row's mute button: stores `enable_keyboard_sound` or `enable_mouse_sound` and tells the "
        "engine."),
    command<devices::outputs>("devices.outputs", "AudioDeviceInfo[]", pushes(),
        "The cached output devices; the error is the device cache's failure."),
    command<devices::refresh>("devices.refresh", "null", pushes(Push::OutputDevices),
        "Re-enumerates the output and input devices into the cache (the new output list is also pushed); the "
        "error is the first enumeration failure."),
    command<devices::test>("devices.test", "boolean", pushes(),
        "Whether an output device is found and offers an output configuration."),
    command<devices::select>("devices.select", "ConfigSnapshot", pushes(),
        "Stores `selected_audio_device` (null = the system default), then switches the engine and the mood "
        "player to it."),
    command<updates::check>("updates.check", "UpdateInfo", pushes(Push::Update, Push::Refresh),
        "Asks the release host for the latest release, records the check in the settings and publishes the "
        "offer (none when not newer, and none on failure); the error is \"Failed to check for updates: {}\"."),
    command<updates::saved_offer>("updates.savedOffer", "UpdateInfo | null", pushes(),
        "The offer recorded by an earlier check when it is newer than the running version, with its release "
        "page."),
    command<updates::install>("updates.install", "null", pushes(Push::Update),
        "Downloads, verifies and starts the installer of the offer of this version that the back end holds "
        "(current or recorded), closing the window once it started; progress comes as `update` pushes."),
    command<updates::clear_stale_failure>("updates.clearStaleFailure", "null", pushes(Push::Update),
        "Resets a failed download state that belongs to another version than the one given (an older offer's "
        "failure)."),
    command<settings::reset_defaults>("settings.resetDefaults", "ConfigSnapshot", pushes(Push::SavedThemes),
        "Reset to Defaults: default look, sound on, keyboard volume 1.0, boost off, auto-start off with its "
        "registration removed, tray redrawn."),
    command<app::code_site>("app.codeSite", "{ base: string }", pushes(),
        "The code-hosting site (scheme and host) of the release, repository and contributors links."),
    command<log::lines>("log.lines", "LogLines", pushes(),
        "The newest `count` lines of the log ring (1 to 2000) and the ring's size."),
    command<log::export_file>("log.export", "{ path: string }", pushes(),
        "Writes the whole ring to a new export file in the private folder (0600) and shows it in the file "
        "manager; replies with its path for display."),
    command<log::verbose>("log.verbose", "boolean", pushes(), "Whether verbose logging is on in this run."),
    command<log::set_verbose>("log.setVerbose", "null", pushes(),
        "Turns verbose logging and the per-keystroke trace on or off."),
    command<mood::state>("mood.state", "AmbianceState", pushes(),
        "Creates the mood state from the settings if needed and returns it."),
    command<mood::toggle_playing>("mood.togglePlaying", "AmbianceState", pushes(), ""),
    command<mood::toggle_mute>("mood.toggleMute", "AmbianceState", pushes(Push::Mood),
        "Flips the mood mute, saves it and has the tray redraw \"Mute Mood\"."),
    command<mood::set_global_volume>("mood.setGlobalVolume", "AmbianceState", pushes(),
        "The master volume in percent (clamped to 0..100); not saved."),
    command<mood::toggle_sound>("mood.toggleSound", "AmbianceState", pushes(),
        "Switches one sound on (at 0.5) or off; saved at once."),
    command<mood::set_sound_volume>("mood.setSoundVolume", "AmbianceState", pushes(),
        "One active sound's own volume, 0.0 to 1.0; not saved."),
    command<mood::remove_sound>("mood.removeSound", "AmbianceState", pushes(),
        "Removes one of the user's sounds (and its imported file); saved."),
    command<mood::save>("mood.save", "null", pushes(), "Saves the mood volumes, mute and sounds into the settings."),
    command<mood::import_sound>("mood.importSound", "{ added: boolean; state: AmbianceState }", pushes(),
        "Imports a chosen audio file as the user's sound and switches it on; `added` is false when that sound "
        "was already in the list. The error is the import's sentence."),
    command<look::set_colors>("look.setColors", "ConfigSnapshot", pushes(),
        "Puts colours on: a built-in theme by its name, or a colours-list entry by its id. Recorded as a look "
        "edit."),
    command<look::set_text>("look.setText", "ConfigSnapshot", pushes(),
        "Sets one text of the logo or background record (a colour, or an image reference; null only for an "
        "image). The first edit while the part is off turns it on, starting from the values its editor shows."),
    command<look::set_flag>("look.setFlag", "ConfigSnapshot", pushes(),
        "Sets one on/off field of the logo or background record, as look.setText."),
    command<look::set_enabled>("look.setEnabled", "ConfigSnapshot", pushes(),
        "The part's own switch; the record stays as it is."),
    command<look::reset>("look.reset", "ConfigSnapshot", pushes(),
        "\"Start over\": the part's default record, and its switch off."),
    command<colors::save>("colors.save", "{ id: string; css: string; config: ConfigSnapshot }",
        pushes(Push::ThemesConfig),
        "Saves the colours editor's set (a new one when id is null, which is then put on); replies with its "
        "id and the declarations kept. The error is shown inside the editor."),
    command<colors::remove>("colors.delete", "ConfigSnapshot", pushes(Push::ThemesConfig),
        "Removes a colour set; settings that used it go back to System colours."),
    command<themes::starters>("themes.starters", "StarterTheme[]", pushes(), "The starter themes, in their order."),
    command<themes::select>("themes.select", "{ changed: boolean; config: ConfigSnapshot }",
        pushes(Push::SavedThemes, Push::ThemesConfig, Push::Notices),
        "Puts a theme on; `changed` is false when it was on already (or the operation failed and said so "
        "itself)."),
    command<themes::duplicate>("themes.duplicate", "null", pushes(Push::SavedThemes, Push::Notices),
        "Saves a copy of a theme among the user's themes."),
    command<themes::remove>("themes.delete", "ConfigSnapshot", pushes(Push::SavedThemes, Push::Notices),
        "Deletes a saved theme (the Default look goes on when it was on)."),
    command<themes::rename>("themes.rename", "null", pushes(Push::SavedThemes),
        "Renames a saved theme; the error is shown inside the rename dialog."),
    command<themes::share>("themes.share", "null", pushes(Push::Notices),
        "Saves a theme as a theme file where the user picks (native save dialog); the outcome comes as a "
        "notice. Replies when the flow ended."),
    command<themes::share_current>("themes.shareCurrent", "null", pushes(Push::Notices),
        "Shares the theme on screen, or the look on screen when it matches no theme."),
    command<themes::pick_file>("themes.pickFile", "null", pushes(Push::ThemeFile),
        "Lets the user pick a theme file (native open dialog); a picked file reaches the theme import dialog "
        "as a themeFile push."),
};

constexpr std::array<PushInfo, 15> PUSHES { {
    { Push::Config, "ConfigSnapshot",
        "The settings changed (any thread); only sent when they differ from the last settings sent or "
        "replied." },
    { Push::SavedThemes, "SavedThemesSnapshot", "The saved-themes store changed; always sent, even when equal." },
    { Push::ThemesConfig, "ThemesConfigSnapshot", "The colours list changed." },
    { Push::Notices, "Notice[]", "New notices, oldest first." },
    { Push::NoticesWithdrawn, "{ ids: number[] }",
        "Notices that no longer hold (what they reported was put right, as settings that could not be saved "
        "and now are): their toasts go." },
    { Push::KeyState, "KeyboardState",
        "The key state after the last key event of one pump pass; only sent when it changed." },
    { Push::Refresh, "{ counter: number }", "The refresh counter moved (pack cache refreshed, update offer stored)." },
    { Push::Update, "UpdateState", "The update offer or the download state changed." },
    { Push::LogGeneration, "{ generation: number }", "The log ring got new lines." },
    { Push::PackLink, "{ pack_id: string }",
        "A pack-install link arrived (a checked \"kx-\" identifier). Link pushes start after ui.mounted; links "
        "that came earlier wait for it." },
    { Push::ThemeFile, "{ token: string }", "A theme file arrived (the program was opened with it)." },
    { Push::ThemeLink, "{ theme_id: string }", "A theme link arrived (a checked \"th-\" identifier)." },
    { Push::OutputDevices, "AudioDeviceInfo[]",
        "The output devices changed (a device appeared or vanished, or a refresh)." },
    { Push::Mood, "AmbianceState",
        "The mood state changed outside the Mood page (the tray's \"Mute Mood\", the key sounds muting or "
        "unmuting the mood)." },
    { Push::ThemeDrag, "{ phase: ThemeDragPhase }",
        "Files dragged onto the window from another program (the window's own, not the pump's: sent as it "
        "happens). \"over\" when the drag came over the window carrying a theme file; \"leave\" when a drag left "
        "it (also right before its drop); \"drop\" when it was dropped. The files stay with the back end, which "
        "hands a dropped theme file to the theme import dialog." },
} };

static_assert(
    [] {
        for (std::size_t i = 0; i < PUSHES.size(); ++i)
            if (PUSHES[i].event != PushEvent(i))
                return false;
        return PUSHES.size() == libs::shell::PUSH_NAMES.size();
    }(),
    "one entry per push event, in the order of PushEvent");

// A record whose fields write its JSON, as the page's interface of it.
template<typename Record>
PageRecord page_record(std::string_view doc)
{
    return { Record::PAGE_NAME, utils::json::page_fields(Record::JSON_FIELDS), doc };
}

std::vector<std::string> texts(std::span<const std::string_view> names)
{
    return { names.begin(), names.end() };
}

} // namespace

std::span<const Command> command_table()
{
    return COMMANDS;
}

std::span<const PushInfo> push_table()
{
    return PUSHES;
}

std::vector<PageUnion> page_unions()
{
    using state::soundpack_library::PackKindHint;
    std::vector<PageUnion> out;
    out.push_back({ "SwitchKey", texts(SWITCH_NAMES), false,
        "The nine on/off settings rows; each is set with `settings.setSwitch`, whose back end also runs the "
        "row's follow-up (flush and auto-start for auto_start/start_minimized, the mood mute flag, the input "
        "filter, clamping the volumes when the boost goes off).",
        "SWITCH_KEYS" });
    out.push_back({ "PackKind", texts(PACK_KIND_NAMES), false, "", "" });
    out.push_back({ "PackKindHint",
        { std::to_string(int(PackKindHint::Keyboard)), std::to_string(int(PackKindHint::Mouse)),
            std::to_string(int(PackKindHint::FromConfig)) },
        true, "The kind folder a ZIP import uses: 0 keyboard, 1 mouse, 2 from the pack's config.json.", "" });
    out.push_back({ "FilePurpose", texts(FILE_PURPOSE_NAMES), false,
        "What a native open-file dialog is for; the back end owns the title and the filters.", "" });
    out.push_back({ "LogLevel", texts(LOG_LEVEL_NAMES), false, "", "" });
    out.push_back({ "LookPart", { "logo", "background" }, false,
        "The two parts of the look that have an editor of their own.", "" });
    std::vector<std::string> text_fields, flag_fields;
    for (auto name : libs::themes::look_text_fields())
        text_fields.emplace_back(name);
    for (auto name : libs::themes::look_flag_fields())
        flag_fields.emplace_back(name);
    out.push_back({ "LookTextField", std::move(text_fields), false,
        "The texts of the logo and background records that look.setText sets (colours and image references).", "" });
    out.push_back({ "LookFlagField", std::move(flag_fields), false,
        "The on/off fields of the logo and background records that look.setFlag sets.", "" });
    out.push_back({ "ThemeRefKind", { "default", "saved", "starter" }, false,
        "Which theme a theme command acts on: the Default look (id \"\"), a saved theme by its id, or a "
        "starter theme by its own id (\"retro-beige\").",
        "" });
    out.push_back({ "BuiltInTheme", texts(state::BUILT_IN_THEME_NAMES), false,
        "The built-in colour themes, in the order the Colors tab lists them.", "BUILT_IN_THEMES" });
    out.push_back({ "ThemeDragPhase",
        { std::string(libs::shell::phase_name(libs::shell::Phase::Over)),
            std::string(libs::shell::phase_name(libs::shell::Phase::Leave)),
            std::string(libs::shell::phase_name(libs::shell::Phase::Drop)) },
        false, "", "" });
    return out;
}

std::vector<PageRecord> page_records()
{
    return {
        { "LibraryPack", utils::json::page_fields(PACK_FIELDS),
            "A pack of the online library, as its record gives it (keys as the library writes them)." },
        page_record<state::AppConfig>("The settings record, exactly as config.json holds it (39 keys)."),
        page_record<libs::shell::ConfigSnapshot>("The settings with the change counter they were read at."),
        page_record<libs::shell::UiSnapshot>("Everything the page mirrors, read at once when the page starts."),
        page_record<libs::shell::SavedThemesSnapshot>(""),
        page_record<libs::shell::ThemesConfigSnapshot>(""),
        page_record<state::SavedTheme>(
            "One usable saved theme, as saved_themes.json holds it (unknown keys left out)."),
        page_record<state::ThemesConfig>("The colours list (themes.json)."),
        page_record<state::CustomThemeData>(""),
        page_record<ThemeOffer>("An offered theme, held by the back end under `offer_id` until it is put on or "
                                "replaced. Its logo and background are the display copy: every image is an inline "
                                "data: URL of the image scaled to fit 320 by 320."),
        page_record<libs::online::UpdateInfo>(""),
        page_record<libs::online::UpdateState>(""),
        { "Notice", utils::json::page_fields(libs::shell::NOTICE_FIELDS), "" },
        page_record<PackList>("The pack cache as the pages read it."),
        page_record<StarterTheme>("A starter theme as the Themes tab lists it; its images are addresses among the "
                                  "starter-theme resources (\"/starter-themes/<id>/<file>\")."),
        page_record<ChosenFile>("A file the user chose: an opaque token (never a path) and its last path component."),
        page_record<LogLines>("The newest lines of the log ring and how many it keeps."),
        page_record<AppInfo>("What the app information panel shows; read fresh on every call."),
        page_record<state::AmbianceState>("The mood player's state as the Mood page shows it."),
        page_record<state::MoodSound>("One ambient sound of the mood player (its file stays with the back end)."),
        page_record<libs::audio::AudioDeviceInfo>(
            "One output device of the sound engine. `id` is opaque and compared exactly."),
        page_record<state::KeyboardState>("The last key event the sound engine handled. A release keeps `last_key`."),
        page_record<state::soundpack_library::SoundpackMetadata>(
            "One pack's entry of the pack cache (soundpack_cache.json). `id` and `folder_path` both hold the pack "
            "identifier, \"keyboard/…\" or \"mouse/…\"."),
        page_record<state::LogoCustomization>(""),
        page_record<state::BackgroundCustomization>(""),
        page_record<state::MusicPlayerConfig>(""),
        page_record<state::CustomMoodSound>(""),
        page_record<state::StagedUpdate>(""),
        page_record<state::AutoUpdateConfig>(""),
    };
}

} // namespace bridge
