#include "state/config_file.h"

#include "platform/file.h"
#include "state/json_store.h"
#include "state/path.h"
#include "utils/log.h"
#include "utils/text.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>

namespace state {

using utils::json::Value;

namespace {

const char* bool_text(bool b)
{
    return b ? "true" : "false";
}

} // namespace

ConfigFile::ConfigFile(std::filesystem::path data_dir, std::function<bool()> is_auto_start_enabled)
    : m_data_dir(std::move(data_dir))
    , m_is_auto_start_enabled(std::move(is_auto_start_enabled))
{
}

AppConfig ConfigFile::load()
{
    const std::filesystem::path file = path();
    const std::string shown = display(file);
    if (ensure_dir(file.parent_path()).is_error())
        utils::warn("⚠️  Could not create data directory");
    utils::debug("📖 Loading config from: {}", shown);

    auto read = platform::read_file(file);
    int const read_error = read.is_error() ? read.error().code() : 0;
    if (read_error != 0 && read_error != ENOENT) {
        // Not a first start and not damage: report and touch nothing.
        utils::warn("❌ Failed to load config file: could not read '{}': {}", shown, std::strerror(read_error));
        utils::warn("   Config path: {}", shown);
        utils::warn("   Leaving it untouched and running on defaults; settings changed now will not be saved over it.");
        m_saving_suspended = true;
        return AppConfig::defaults();
    }
    if (read_error == ENOENT)
        return load_damaged(fmt::format("could not read '{}': {}", shown, std::strerror(ENOENT)));
    if (!utils::is_valid_utf8(*read))
        return load_damaged(fmt::format("could not read '{}': stream did not contain valid UTF-8", shown));

    auto parsed = utils::json::parse(*read);
    if (parsed.is_error())
        return load_damaged(fmt::format("not valid JSON: {}", parsed.error().message()));
    if (!parsed->is_object())
        return load_damaged("config is not a JSON object");

    // Each member alone first, in ascending byte order of the names; an
    // unusable one is dropped and its key takes the default.
    Value file_value = parsed->canonical();
    Value usable = Value::object();
    for (auto& member : file_value.members()) {
        Value value = member.value;
        if (value.is_null() && (member.key == "keyboard_soundpack" || member.key == "mouse_soundpack"))
            value = Value(std::string());
        Value alone = Value::object();
        alone.set(member.key, value);
        if (AppConfig::deserialize_value(alone).is_error()) {
            utils::warn("⚠️  Ignoring unusable config entry '{}', using its default", member.key);
            continue;
        }
        usable.set(member.key, std::move(value));
    }
    auto config = AppConfig::deserialize_value(usable);
    if (config.is_error())
        return load_damaged(fmt::format("config could not be rebuilt: {}", config.error().message()));
    return migrate(config.release_value());
}

AppConfig ConfigFile::migrate(AppConfig config)
{
    bool changed = false;
    if (config.keyboard_soundpack == "oreo") {
        utils::info("🔄 Migrating keyboard soundpack: oreo -> keyboard/eg-oreo");
        config.keyboard_soundpack = std::string(DEFAULT_KEYBOARD_SOUNDPACK);
        changed = true;
    }
    if (config.mouse_soundpack == "test-mouse") {
        utils::info("🔄 Migrating mouse soundpack: test-mouse -> mouse/ping");
        config.mouse_soundpack = std::string(DEFAULT_MOUSE_SOUNDPACK);
        changed = true;
    }
    if (config.selected_audio_device && is_index_device_id(*config.selected_audio_device)) {
        utils::info("🔄 Dropping index-based audio device {}: reverting to system default",
            *config.selected_audio_device);
        config.selected_audio_device.reset();
        changed = true;
    }
    if (m_is_auto_start_enabled) {
        bool registered = m_is_auto_start_enabled();
        if (registered != config.auto_start) {
            utils::info("🔄 Syncing auto_start config with registry: {} -> {}", bool_text(config.auto_start),
                bool_text(registered));
            config.auto_start = registered;
            changed = true;
        }
    }
    if (changed) {
        config.last_updated = utils::utc_now();
        (void)save(config);
    }
    return config;
}

AppConfig ConfigFile::load_damaged(const std::string& error)
{
    const std::filesystem::path file = path();
    utils::warn("❌ Failed to load config file: {}", error);
    utils::warn("   Config path: {}", display(file));
    auto outcome = set_aside_damaged_file(file);
    AppConfig config = AppConfig::defaults();
    if (auto* moved = std::get_if<SetAsideMoved>(&outcome)) {
        utils::warn("   Your previous config was kept at: {}", display(moved->path));
        utils::warn("   Defaults are in use for this session.");
        (void)save(config);
    } else if (auto* failed = std::get_if<SetAsideFailed>(&outcome)) {
        utils::warn("   Could not set the damaged config aside: {}", failed->message);
        utils::warn("   Leaving it untouched and running on defaults; settings changed now will not be saved over it.");
        m_saving_suspended = true;
    } else {
        (void)save(config);
    }
    return config;
}

utils::Result<void> ConfigFile::save(const AppConfig& config)
{
    if (m_saving_suspended)
        return utils::Error(fmt::format(
            "'{}' was left untouched at start-up, so changes are kept for this session only", display(path())));
    const std::filesystem::path file = path();
    utils::debug("💾 Saving config to: {}", display(file));
    utils::debug("   keyboard_soundpack: {}", config.keyboard_soundpack);
    utils::debug("   mouse_soundpack: {}", config.mouse_soundpack);
    return write_atomic(config.serialize(), file);
}

} // namespace state
