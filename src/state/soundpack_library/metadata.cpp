#include "state/soundpack_library/metadata.h"

#include "platform/file.h"
#include "state/config_converter.h"
#include "state/paths.h"
#include "state/soundpack_library/identifiers.h"
#include "state/soundpack_library/pack_files.h"
#include "state/soundpack_validator.h"
#include "utils/json/record_reader.h"
#include "utils/log.h"

#include <fmt/format.h>

namespace state::soundpack_library {

using utils::json::Presence;
using utils::json::RecordReader;
using utils::json::Value;

namespace {

bool begins_with_kind(std::string_view id, std::string_view kind)
{
    return id.size() >= kind.size() + 1 && id.substr(0, kind.size()) == kind
        && (id[kind.size()] == '/' || id[kind.size()] == '\\');
}

RecordReader::FieldReader text_into(std::string& target)
{
    return [&target](const Value& v) -> utils::Result<void> {
        target = TRY(utils::json::read_string(v));
        return {};
    };
}

RecordReader::FieldReader optional_text_into(std::optional<std::string>& target)
{
    return [&target](const Value& v) -> utils::Result<void> {
        target = TRY(utils::json::read_optional_string(v));
        return {};
    };
}

RecordReader::FieldReader u64_into(uint64_t& target)
{
    return [&target](const Value& v) -> utils::Result<void> {
        target = TRY(utils::json::read_u64(v));
        return {};
    };
}

RecordReader::FieldReader bool_into(bool& target)
{
    return [&target](const Value& v) -> utils::Result<void> {
        target = TRY(utils::json::read_bool(v));
        return {};
    };
}

bool exists_for_log(const std::string& path)
{
    return path_exists(path);
}

} // namespace

SoundpackType kind_from_identifier(std::string_view id, const Value& config)
{
    if (begins_with_kind(id, "keyboard"))
        return SoundpackType::Keyboard;
    if (begins_with_kind(id, "mouse"))
        return SoundpackType::Mouse;
    const auto* type = string_member(config, "soundpack_type");
    return type && *type == "mouse" ? SoundpackType::Mouse : SoundpackType::Keyboard;
}

Value metadata_to_json(const SoundpackMetadata& m)
{
    return utils::json::record_value(m);
}

const std::array<utils::json::OutField<SoundpackMetadata>, 16> SoundpackMetadata::JSON_FIELDS {
    utils::json::out_field<&SoundpackMetadata::id>("id"),
    utils::json::out_field<&SoundpackMetadata::name>("name"),
    utils::json::out_field<&SoundpackMetadata::author>("author"),
    utils::json::out_field<&SoundpackMetadata::description>("description"),
    utils::json::out_field<&SoundpackMetadata::version>("version"),
    utils::json::out_field<&SoundpackMetadata::tags>("tags"),
    utils::json::out_field<&SoundpackMetadata::icon>("icon").doc(
        "The web-view address of the cover image (\"/soundpack-images/…\"); empty or null when none."),
    utils::json::custom_field<SoundpackMetadata>("soundpack_type", "SoundpackType",
        [](const SoundpackMetadata& m) { return Value(soundpack_type_name(m.soundpack_type)); }),
    utils::json::out_field<&SoundpackMetadata::folder_path>("folder_path"),
    utils::json::out_field<&SoundpackMetadata::last_modified>("last_modified"),
    utils::json::out_field<&SoundpackMetadata::last_accessed>("last_accessed"),
    utils::json::out_field<&SoundpackMetadata::config_version>("config_version"),
    utils::json::out_field<&SoundpackMetadata::is_valid_v2>("is_valid_v2"),
    utils::json::out_field<&SoundpackMetadata::validation_status>("validation_status"),
    utils::json::out_field<&SoundpackMetadata::can_be_converted>("can_be_converted"),
    utils::json::out_field<&SoundpackMetadata::last_error>("last_error"),
};

utils::Result<SoundpackMetadata> metadata_from_json(const Value& value)
{
    SoundpackMetadata m;
    RecordReader reader("struct SoundpackMetadata");
    reader.field("id", Presence::Required, text_into(m.id));
    reader.field("name", Presence::Required, text_into(m.name));
    reader.field("author", Presence::Optional, optional_text_into(m.author));
    reader.field("description", Presence::Optional, optional_text_into(m.description));
    reader.field("version", Presence::Required, text_into(m.version));
    reader.field("tags", Presence::Required, [&](const Value& v) -> utils::Result<void> {
        m.tags = TRY(utils::json::read_string_list(v));
        return {};
    });
    reader.field("icon", Presence::Optional, optional_text_into(m.icon));
    reader.field("soundpack_type", Presence::Defaulted, [&](const Value& v) -> utils::Result<void> {
        m.soundpack_type = TRY(read_soundpack_type(v));
        return {};
    });
    reader.field("folder_path", Presence::Defaulted, text_into(m.folder_path));
    reader.field("last_modified", Presence::Required, u64_into(m.last_modified));
    reader.field("last_accessed", Presence::Required, u64_into(m.last_accessed));
    reader.field("config_version", Presence::Optional, [&](const Value& v) -> utils::Result<void> {
        if (v.is_null())
            m.config_version.reset();
        else
            m.config_version = TRY(utils::json::read_u32(v));
        return {};
    });
    reader.field("is_valid_v2", Presence::Required, bool_into(m.is_valid_v2));
    reader.field("validation_status", Presence::Required, text_into(m.validation_status));
    reader.field("can_be_converted", Presence::Required, bool_into(m.can_be_converted));
    reader.field("last_error", Presence::Optional, optional_text_into(m.last_error));
    TRY(reader.read(value));
    return m;
}

utils::Result<SoundpackMetadata> build_soundpack_metadata(const std::string& pack_identifier)
{
    return build_soundpack_metadata_in(pack_identifier, state::soundpack_dir(pack_identifier));
}

utils::Result<SoundpackMetadata> build_soundpack_metadata_in(const std::string& id, const std::string& pack_dir)
{
    // Paths are built only from identifiers of the form kind/folder-name.
    if (!is_safe_pack_identifier(id))
        return utils::Error(fmt::format("Failed to read config: '{}' is not a valid sound pack folder name", id));
    auto config_path = pack_dir + "/config.json";

    // The file is read and parsed once; the two verdicts and the entry come
    // from that reading unless a conversion rewrote the file in between.
    auto read_config = [&]() -> utils::Result<utils::json::Value> {
        auto text = state::read_text_file(config_path);
        if (text.is_error())
            return utils::Error(fmt::format("Failed to read config: {}", text.error().message()));
        auto parsed = utils::json::parse(text.value());
        if (parsed.is_error())
            return utils::Error(fmt::format("Failed to parse config: {}", parsed.error().message()));
        return parsed.release_value();
    };
    auto parsed = TRY(read_config());
    std::optional<std::string> last_error;
    auto first = state::classify_soundpack_config(parsed);
    auto second = first;
    if (first.status.kind == state::SoundpackValidation::Kind::RequiresNewerAppVersion) {
        last_error = first.message;
    } else if (first.status.kind == state::SoundpackValidation::Kind::V1NeedsConversion && first.can_be_converted) {
        auto backup = config_path + ".v1.backup";
        if (auto copied = copy_file_atomic(config_path, backup); copied.is_error())
            return utils::Error(fmt::format("Refusing to convert {}: could not back up its config to {}: {}", id,
                backup, copied.error().message()));
        auto converted = state::convert_v1_to_v2(config_path, config_path, std::nullopt, begins_with_kind(id, "mouse"));
        if (converted.is_error()) {
            auto message = fmt::format("Failed to convert {} from V1 to V2: {}", id, converted.error().message());
            (void)copy_file_atomic(backup, config_path);
            return utils::Error(message);
        }
        parsed = TRY(read_config());
        second = state::classify_soundpack_config(parsed);
    }
    const auto& config = parsed;

    utils::info("🔍 [CACHE DEBUG] soundpack_id: {}", id);
    utils::info("🔍 [CACHE DEBUG] config_path: {}", config_path);
    const auto* audio_file = string_member(config, "audio_file");
    utils::info("🔍 [CACHE DEBUG] audio_file in config: {}", audio_file ? fmt::format("\"{}\"", *audio_file) : "none");
    if (audio_file) {
        std::string_view relative = *audio_file;
        while (relative.starts_with("./"))
            relative.remove_prefix(2);
        auto full = fmt::format("{}/{}", pack_dir, relative);
        bool exists = exists_for_log(full);
        utils::info("🔍 [CACHE DEBUG] soundpack_dir: {}", pack_dir);
        utils::info("🔍 [CACHE DEBUG] full_audio_path: {}", full);
        utils::info("🔍 [CACHE DEBUG] audio file exists: {}", exists);
        if (!exists)
            utils::info("⚠️ [CACHE DEBUG] Audio file not found during cache refresh: {}", full);
    } else {
        utils::info("⚠️ [CACHE DEBUG] No audio_file field found in config");
    }

    SoundpackMetadata m;
    m.id = id;
    const auto* name = string_member(config, "name");
    m.name = name ? *name : id;
    const auto* version = string_member(config, "version");
    m.version = version ? *version : "1.0.0";
    if (const auto* tags = config.is_object() ? config.find("tags") : nullptr; tags && tags->is_array())
        for (const auto& tag : tags->items())
            if (tag.is_string())
                m.tags.push_back(tag.as_string());

    auto info = platform::file_status(config_path);
    if (info.is_error())
        return utils::Error(fmt::format("Failed to get metadata: {}", std::strerror(info.error().code())));
    m.last_modified = info->modified_seconds < 0 ? 0 : uint64_t(info->modified_seconds);

    if (has_member(config, "author")) {
        if (const auto* author = string_member(config, "author"))
            m.author = *author;
    } else if (const auto* author = string_member(config, "m_author")) {
        m.author = *author;
    }
    if (const auto* description = string_member(config, "description"))
        m.description = *description;

    if (const auto* icon = string_member(config, "icon")) {
        auto icon_path = fmt::format("{}/{}", pack_dir, *icon);
        // An icon outside the pack folder is treated as missing.
        bool exists = exists_for_log(icon_path) && resolves_inside(pack_dir, icon_path);
        utils::info("🔍 Checking icon for {}: {} -> exists: {}", id, icon_path, exists);
        if (exists) {
            m.icon = fmt::format("/soundpack-images/{}/{}", id, *icon);
            utils::info("✅ Generated asset URL for {}: {}", id, *m.icon);
        } else {
            m.icon = "";
            utils::info("❌ Icon not found for {}, setting empty string", id);
        }
    } else {
        m.icon = "";
        utils::info("ℹ️  No icon specified for {}", id);
    }

    m.soundpack_type = kind_from_identifier(id, config);
    m.folder_path = id;
    m.last_accessed = 0;
    m.config_version = second.config_version;
    m.is_valid_v2 = second.is_valid_v2;
    m.can_be_converted = second.can_be_converted;
    m.validation_status = state::validation_status_text(second.status);
    m.last_error = last_error;
    return m;
}

} // namespace state::soundpack_library
