// packs.*: the sound-pack list, the selectors and the pins.
#include "bridge/bridge.h"

#include "libs/audio/engine/engine.h"
#include "libs/audio/soundpack_reload.h"
#include "state/app.h"
#include "state/config.h"
#include "state/path.h"
#include "state/paths.h"
#include "state/soundpack_library/metadata.h"
#include "state/soundpack_library/soundpack_library.h"
#include "utils/log.h"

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
    if (auto shown = utils::path::reveal_in_explorer(folder); shown.is_error())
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
        (void)utils::path::reveal_in_explorer(folder.string());
        return Value();
    }
    if (place != "built_in")
        return utils::Error("There is no pack folder \"" + place + "\".");
    auto root = state::paths::soundpacks_dir();
    auto folder = root / kind;
    utils::log::info("🔍 Opening built-in {} soundpacks folder: {}", kind, folder.string());
    if (readable(folder)) {
        (void)utils::path::reveal_in_explorer(folder.string());
        return Value();
    }
    utils::log::info("❌ Built-in {} soundpacks directory not found: {}", kind, folder.string());
    utils::log::info("   This might be expected on Linux installations.");
    utils::log::info("   Trying parent directory instead...");
    if (readable(root))
        (void)utils::path::reveal_in_explorer(root.string());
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
