#include "state/manifest.h"

#include "platform/file.h"
#include "platform/os_info.h"
#include "state/json_store.h"
#include "state/paths.h"
#include "utils/json/json.h"
#include "utils/json/record_reader.h"
#include "utils/log.h"
#include "utils/text.h"
#include "utils/version.h"

#include <fmt/format.h>

namespace state {

namespace fs = std::filesystem;
using utils::json::Presence;
using utils::json::RecordReader;
using utils::json::Value;

namespace {

Value time_value(utils::UtcTime time)
{
    return Value(utils::format_rfc3339(time));
}

utils::Result<utils::UtcTime> read_time(const Value& value)
{
    auto text = TRY(utils::json::read_string(value));
    auto time = utils::parse_rfc3339(text);
    if (time.is_error())
        return utils::json::custom_error(time.error().message(), value);
    return time.release_value();
}

Value encode(const AppManifest& m)
{
    Value app = Value::object();
    app.set("name", m.app.name);
    app.set("version", m.app.version);
    app.set("description", m.app.description);
    app.set("build_date", time_value(m.app.build_date));
    app.set("git_commit", Value::from_optional(m.app.git_commit));
    app.set("git_branch", m.app.git_branch);
    app.set("build_type", m.app.build_type);

    Value compatibility = Value::object();
    compatibility.set("min_os_version", m.compatibility.min_os_version);
    compatibility.set("supported_architectures", Value::string_list(m.compatibility.supported_architectures));

    Value paths = Value::object();
    paths.set("config", m.paths.config);
    paths.set("themes", m.paths.themes);
    paths.set("soundpack_cache", m.paths.soundpack_cache);
    paths.set("soundpacks_dir", m.paths.soundpacks_dir);
    paths.set("data_dir", m.paths.data_dir);

    Value metadata = Value::object();
    metadata.set("created_at", time_value(m.metadata.created_at));
    metadata.set("last_updated", time_value(m.metadata.last_updated));
    metadata.set("platform", m.metadata.platform);

    Value root = Value::object();
    root.set("app", std::move(app));
    root.set("compatibility", std::move(compatibility));
    root.set("paths", std::move(paths));
    root.set("metadata", std::move(metadata));
    return root;
}

utils::Result<AppInfo> decode_app(const Value& value)
{
    AppInfo app;
    RecordReader reader("struct AppInfo");
    reader.bind("name", Presence::Required, app.name, utils::json::read_string)
        .bind("version", Presence::Required, app.version, utils::json::read_string)
        .bind("description", Presence::Required, app.description, utils::json::read_string)
        .bind("build_date", Presence::Required, app.build_date, read_time)
        .bind("git_commit", Presence::Optional, app.git_commit, utils::json::read_optional_string)
        .bind("git_branch", Presence::Required, app.git_branch, utils::json::read_string)
        .bind("build_type", Presence::Required, app.build_type, utils::json::read_string);
    TRY(reader.read(value));
    return app;
}

utils::Result<CompatibilityInfo> decode_compatibility(const Value& value)
{
    CompatibilityInfo compatibility;
    RecordReader reader("struct CompatibilityInfo");
    reader.bind("min_os_version", Presence::Required, compatibility.min_os_version, utils::json::read_string)
        .bind("supported_architectures", Presence::Required, compatibility.supported_architectures,
            utils::json::read_string_list);
    TRY(reader.read(value));
    return compatibility;
}

utils::Result<AppPaths> decode_paths(const Value& value)
{
    AppPaths paths;
    RecordReader reader("struct AppPaths");
    reader.bind("config", Presence::Required, paths.config, utils::json::read_string)
        .bind("themes", Presence::Required, paths.themes, utils::json::read_string)
        .bind("soundpack_cache", Presence::Required, paths.soundpack_cache, utils::json::read_string)
        .bind("soundpacks_dir", Presence::Required, paths.soundpacks_dir, utils::json::read_string)
        .bind("data_dir", Presence::Required, paths.data_dir, utils::json::read_string);
    TRY(reader.read(value));
    return paths;
}

utils::Result<Metadata> decode_metadata(const Value& value)
{
    Metadata metadata;
    RecordReader reader("struct Metadata");
    reader.bind("created_at", Presence::Required, metadata.created_at, read_time)
        .bind("last_updated", Presence::Required, metadata.last_updated, read_time)
        .bind("platform", Presence::Required, metadata.platform, utils::json::read_string);
    TRY(reader.read(value));
    return metadata;
}

} // namespace

std::vector<std::string> supported_architectures()
{
    return { std::string(platform::build_architecture()) };
}

AppManifest AppManifest::create_for(const fs::path& data_dir, const fs::path& soundpacks_dir)
{
    AppManifest m;
    m.app.name = "Clackwave";
    m.app.version = std::string(utils::APP_VERSION);
    m.app.description = "Mechanical keyboard sound simulator";
    m.app.build_date = utils::utc_now();
    m.app.git_commit = std::nullopt;
    m.app.git_branch = "main";
    m.app.build_type = "release";
    m.compatibility.min_os_version = "Linux";
    m.compatibility.supported_architectures = supported_architectures();
    m.paths.config = display(data_dir / "config.json");
    m.paths.themes = display(data_dir / "themes.json");
    m.paths.soundpack_cache = display(data_dir / "soundpack_cache.json");
    m.paths.soundpacks_dir = display(soundpacks_dir);
    m.paths.data_dir = display(data_dir);
    m.metadata.created_at = utils::utc_now();
    m.metadata.last_updated = utils::utc_now();
    m.metadata.platform = "linux";
    return m;
}

AppManifest AppManifest::create()
{
    return create_for(data_dir(), soundpacks_dir());
}

std::string to_json_text(const AppManifest& manifest)
{
    return utils::json::to_pretty_string(encode(manifest));
}

utils::Result<AppManifest> from_json_text(std::string_view text)
{
    auto value = TRY(utils::json::parse(text));
    AppManifest m;
    RecordReader reader("struct AppManifest");
    reader.bind("app", Presence::Required, m.app, decode_app)
        .bind("compatibility", Presence::Required, m.compatibility, decode_compatibility)
        .bind("paths", Presence::Required, m.paths, decode_paths)
        .bind("metadata", Presence::Required, m.metadata, decode_metadata);
    TRY(reader.read(value));
    return m;
}

utils::Result<void> AppManifest::save_to(const fs::path& file) const
{
    std::error_code error;
    fs::create_directories(file.parent_path(), error);
    if (error)
        return utils::Error(fmt::format("Failed to create data directory: {}", error.message()));
    auto written = write(encode(*this), file);
    if (written.is_error())
        return utils::Error(fmt::format("Failed to write manifest file: {}", written.error().message()));
    return utils::ok();
}

utils::Result<void> AppManifest::save() const
{
    return save_to(manifest_file());
}

AppManifest AppManifest::load_or_create_at(const fs::path& file, AppManifest (*fresh)())
{
    std::error_code error;
    auto status = fs::status(file, error);
    if (error || status.type() == fs::file_type::not_found) {
        utils::debug("📝 Creating new app manifest");
        auto manifest = fresh();
        if (auto saved = manifest.save_to(file); saved.is_error())
            utils::warn("❌ Failed to create manifest.json: {}", saved.error().message());
        return manifest;
    }
    // Damaged contents are kept under another name before a fresh record
    // takes the file's place; a file that cannot be read at all is left as it
    // is, and this run goes on with a fresh record it does not save.
    auto replace = [&](std::string_view line, std::string_view cause) {
        utils::warn(fmt::runtime(line), cause);
        auto manifest = fresh();
        auto aside = set_aside_damaged_file(file);
        if (auto* failed = std::get_if<SetAsideFailed>(&aside)) {
            utils::warn("   Could not set the damaged manifest aside, so it is left as it is: {}", failed->message);
            return manifest;
        }
        if (auto* moved = std::get_if<SetAsideMoved>(&aside))
            utils::warn("   The damaged manifest was kept at: {}", display(moved->path));
        if (auto saved = manifest.save_to(file); saved.is_error())
            utils::warn("❌ Failed to create new manifest: {}", saved.error().message());
        return manifest;
    };
    auto bytes = platform::read_file(file);
    if (bytes.is_error()) {
        utils::warn("❌ Failed to read manifest.json: {}", bytes.error().message());
        utils::warn("   It is left as it is; this run uses a fresh manifest it does not save.");
        return fresh();
    }
    if (!utils::is_valid_utf8(*bytes))
        return replace("❌ Failed to read manifest.json: {}", "stream did not contain valid UTF-8");
    auto decoded = from_json_text(*bytes);
    if (decoded.is_error())
        return replace("❌ Failed to parse manifest.json: {}", decoded.error().message());
    utils::info("✅ Loaded app manifest from {}", display(file));
    return decoded.release_value();
}

AppManifest AppManifest::load_or_create()
{
    return load_or_create_at(manifest_file(), &AppManifest::create);
}

} // namespace state
