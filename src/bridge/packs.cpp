// packs.*: the sound-pack list, the selectors and the pins.
#include "bridge/bridge.h"

#include "libs/audio/engine/engine.h"
#include "libs/audio/soundpack_reload.h"
#include "libs/shell/file_tokens.h"
#include "libs/shell/opener.h"
#include "libs/soundpack_import.h"
#include "state/app.h"
#include "state/config.h"
#include "state/path.h"
#include "state/paths.h"
#include "state/soundpack_library/metadata.h"
#include "state/soundpack_library/soundpack_library.h"
#include "utils/log.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace bridge::packs {

namespace {

namespace engine = libs::audio::engine;
namespace library = state::soundpack_library;

// The packs that come with the program: the default pins.
std::vector<std::string> built_in_ids()
{
    return state::paths::builtin_pack_dirs();
}

utils::Result<std::string> checked_kind(const Value& params)
{
    const auto& kind = params.find("kind")->as_string();
    if (kind != "keyboard" && kind != "mouse")
        return utils::Error("There is no sound kind \"" + kind + "\".");
    return kind;
}

namespace import = libs::soundpack_import;
namespace tokens = libs::shell::file_tokens;

// The ZIP import the dialog is at: its file's token, the id its check read
// (the conflict check's texts name it) and the plan that check made. Only
// what the same file's earlier steps decided is installed. Interface thread.
struct ZipImport {
    std::string token;
    std::string pack_id;
    struct Plan {
        import::PackKindHint hint;
        import::InstallMode mode;
    };
    std::optional<Plan> plan;
};
std::optional<ZipImport> ZIP_IMPORT;

constexpr std::string_view ZIP_GONE = "This ZIP file is no longer selected. Select it again.";
constexpr std::string_view ZIP_NOT_CHECKED = "This ZIP file has not been checked. Select it again.";

utils::Result<std::filesystem::path> chosen_zip(const std::string& token)
{
    auto path = tokens::find(tokens::Purpose::PackZip, token);
    if (!path)
        return utils::Error(std::string(ZIP_GONE));
    return *path;
}

// The chosen file and the kind folder of a request after the check.
struct ZipRequest {
    std::string token;
    std::filesystem::path path;
    import::PackKindHint hint;
};

utils::Result<ZipRequest> zip_request(const Value& params, std::string_view method)
{
    const auto& token = params.find("token")->as_string();
    auto path = TRY(chosen_zip(token));
    auto hint = import::kind_hint_from(params.find("kind_hint")->as_double());
    if (!hint)
        return utils::Error(fmt::format("The field \"kind_hint\" of {} must be 0, 1 or 2.", method));
    return ZipRequest { token, std::move(path), *hint };
}

// The import whose earlier step is done for this token, if it still is the
// file chosen.
ZipImport* current_import(const std::string& token)
{
    if (!ZIP_IMPORT || ZIP_IMPORT->token != token || !tokens::find(tokens::Purpose::PackZip, token))
        return nullptr;
    return &*ZIP_IMPORT;
}

bool readable(const std::filesystem::path& folder)
{
    std::error_code error;
    (void)std::filesystem::status(folder, error);
    return !error;
}

} // namespace

utils::Result<Value> list(WindowedApp&, const Value&)
{
    auto snapshot = state::app::snapshot_soundpacks();
    const auto& cache = *snapshot.soundpack_cache;
    auto packs = Value::array();
    for (const auto& [id, metadata] : cache.soundpacks)
        packs.push(library::metadata_to_json(metadata));
    auto count = Value::object();
    count.set("keyboard", Value::from_u64(cache.count.keyboard));
    count.set("mouse", Value::from_u64(cache.count.mouse));
    auto result = Value::object();
    result.set("soundpacks", std::move(packs));
    result.set("count", std::move(count));
    result.set("last_scan", Value::from_u64(cache.last_scan));
    result.set("default_pins", Value::string_list(built_in_ids()));
    return result;
}

// Reading the archive and every install step below run on a job thread.
void check_zip(WindowedApp& app, const Value& params, Done done)
{
    const auto& token = params.find("token")->as_string();
    auto path = chosen_zip(token);
    if (path.is_error())
        return done(path.release_error());
    ZIP_IMPORT.reset();
    answer_after_job<std::string>(app, std::move(done),
        [path = path.release_value()] { return import::check_archive(path); },
        [token](utils::Result<std::string> pack_id) -> utils::Result<Value> {
            if (pack_id.is_error())
                return pack_id.release_error();
            // A file chosen meanwhile starts an import of its own.
            if (tokens::find(tokens::Purpose::PackZip, token))
                ZIP_IMPORT = ZipImport { token, pack_id.value(), std::nullopt };
            auto out = Value::object();
            out.set("pack_id", pack_id.release_value());
            return out;
        });
}

void zip_install_plan(WindowedApp& app, const Value& params, Done done)
{
    auto request = zip_request(params, "packs.zipInstallPlan");
    if (request.is_error())
        return done(request.release_error());
    auto* started = current_import(request->token);
    if (!started)
        return done(utils::Error(std::string(ZIP_NOT_CHECKED)));
    started->plan.reset();
    answer_after_job<import::InstallMode>(app, std::move(done),
        [request = request.value(), pack_id = started->pack_id] {
            return import::plan_install(request.path, request.hint, pack_id, state::paths::custom_soundpacks_dir());
        },
        [request = request.value()](utils::Result<import::InstallMode> mode) -> utils::Result<Value> {
            if (mode.is_error())
                return mode.release_error();
            if (auto* planned = current_import(request.token))
                planned->plan = ZipImport::Plan { request.hint, mode.value() };
            auto out = Value::object();
            out.set("mode", mode.value() == import::InstallMode::Update ? "update" : "install");
            return out;
        });
}

void install_zip(WindowedApp& app, const Value& params, Done done)
{
    auto request = zip_request(params, "packs.installZip");
    if (request.is_error())
        return done(request.release_error());
    const auto& mode_text = params.find("mode")->as_string();
    if (mode_text != "install" && mode_text != "update")
        return done(utils::Error("The field \"mode\" of packs.installZip must be \"install\" or \"update\"."));
    auto mode = mode_text == "update" ? import::InstallMode::Update : import::InstallMode::Install;
    auto* planned = current_import(request->token);
    if (!planned || !planned->plan || planned->plan->hint != request->hint || planned->plan->mode != mode)
        return done(utils::Error("Check this ZIP file for conflicts before installing it."));
    // One install per check.
    planned->plan.reset();
    answer_after_job<std::string>(app, std::move(done),
        [request = request.release_value(), mode, pack_id = planned->pack_id] {
            return import::install(request.path, request.hint, mode, pack_id);
        },
        [](utils::Result<std::string> name) -> utils::Result<Value> {
            if (name.is_error())
                return name.release_error();
            auto out = Value::object();
            out.set("name", name.release_value());
            return out;
        });
}

utils::Result<Value> refresh(WindowedApp&, const Value&)
{
    state::app::trigger_cache_refresh();
    auto result = Value::object();
    result.set("counter", Value::from_u64(state::app::REFRESH_COUNTER.load()));
    return result;
}

utils::Result<Value> reload_current(WindowedApp&, const Value&)
{
    if (auto sender = engine::try_audio_engine_sender())
        library::reload_current_soundpacks(*sender);
    return Value();
}

utils::Result<Value> select(WindowedApp& app, const Value& params)
{
    auto kind = TRY(checked_kind(params));
    const auto& id = params.find("id")->as_string();
    bool keyboard = kind == "keyboard";
    // Only a pack the list shows, of the row's kind, is taken.
    auto snapshot = state::app::snapshot_soundpacks();
    const auto& packs = snapshot.soundpack_cache->soundpacks;
    auto found = packs.find(id);
    bool kind_matches = found != packs.end()
        && (found->second.soundpack_type == library::SoundpackType::Keyboard) == keyboard;
    if (!kind_matches)
        return utils::Error("There is no " + kind + " sound pack \"" + id + "\".");

    if (state::config::update_config([&](state::config::AppConfig& config) {
            if (std::find(config.soundpacks_seen.begin(), config.soundpacks_seen.end(), id) == config.soundpacks_seen.end())
                config.soundpacks_seen.push_back(id);
            (keyboard ? config.keyboard_soundpack : config.mouse_soundpack) = id;
        }))
        utils::log::debug("✅ [config_utils] Config saved successfully");
    if (auto sender = engine::try_audio_engine_sender()) {
        if (keyboard)
            (void)engine::request_keyboard_soundpack_load(*sender, id, true);
        else
            (void)engine::request_mouse_soundpack_load(*sender, id, true);
    }
    return config_reply(app);
}

utils::Result<Value> toggle_pin(WindowedApp& app, const Value& params)
{
    const auto& id = params.find("id")->as_string();
    // A pack the list shows, or a pin left by a pack that is gone (so it
    // can be taken out); nothing else joins the pins.
    auto snapshot = state::app::snapshot_soundpacks();
    auto pinned = state::config::current_config().pinned_soundpacks;
    if (!snapshot.soundpack_cache->soundpacks.contains(id) && std::find(pinned.begin(), pinned.end(), id) == pinned.end())
        return utils::Error("There is no sound pack " + quoted_input(id) + " to pin.");
    auto default_pins = built_in_ids();
    state::config::update_config([&](state::config::AppConfig& config) {
        library::toggle_pinned(config.pinned_soundpacks, default_pins, id);
    });
    return config_reply(app);
}

utils::Result<Value> open_folder(WindowedApp&, const Value& params)
{
    const auto& id = params.find("id")->as_string();
    // Only packs the list shows: an identifier names a folder, not a path.
    auto snapshot = state::app::snapshot_soundpacks();
    if (!snapshot.soundpack_cache->soundpacks.contains(id))
        return utils::Error("Soundpack folder does not exist: " + id);
    auto folder = state::paths::soundpack_dir(id);
    utils::log::info("🔍 Opening soundpack folder:");
    utils::log::info("   Soundpack ID: {}", id);
    utils::log::info("   Resolved path: {}", folder);
    utils::log::info("   Normalized path: {}", std::filesystem::path(folder).string());
    if (!readable(folder))
        return utils::Error("Soundpack folder does not exist: " + folder);
    if (auto shown = libs::shell::opener::open_folder(folder); shown.is_error())
        return utils::Error("Failed to open soundpack folder: " + shown.error().message());
    return Value();
}

utils::Result<Value> open_kind_folder(WindowedApp&, const Value& params)
{
    const auto& place = params.find("place")->as_string();
    auto kind = TRY(checked_kind(params));
    if (place == "custom") {
        // Made when missing; failures here are not the user's to read.
        auto folder = state::paths::custom_soundpacks_dir() / kind;
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        (void)libs::shell::opener::open_folder(folder);
        return Value();
    }
    if (place != "built_in")
        return utils::Error("There is no pack folder \"" + place + "\".");
    auto root = state::paths::soundpacks_dir();
    auto folder = root / kind;
    utils::log::info("🔍 Opening built-in {} soundpacks folder: {}", kind, folder.string());
    if (readable(folder)) {
        (void)libs::shell::opener::open_folder(folder);
        return Value();
    }
    utils::log::info("❌ Built-in {} soundpacks directory not found: {}", kind, folder.string());
    utils::log::info("   This might be expected on Linux installations.");
    utils::log::info("   Trying parent directory instead...");
    if (readable(root))
        (void)libs::shell::opener::open_folder(root);
    else
        utils::log::info("❌ Soundpacks root directory also not found: {}", root.string());
    return Value();
}

utils::Result<Value> remove(WindowedApp&, const Value& params)
{
    TRY(library::delete_custom_soundpack(params.find("id")->as_string()));
    return Value();
}

} // namespace bridge::packs
