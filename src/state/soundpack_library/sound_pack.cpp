#include "state/soundpack_library/sound_pack.h"

#include "utils/json/record_reader.h"

namespace state::soundpack_library {

using utils::json::Presence;
using utils::json::RecordReader;
using utils::json::Value;

namespace {

utils::Result<std::pair<float, float>> read_pair(const Value& value)
{
    if (!value.is_array())
        return utils::json::invalid_type(value, "a tuple of size 2");
    if (value.items().size() != 2)
        return utils::json::invalid_length(value.items().size(), "a tuple of size 2", value);
    auto start = TRY(utils::json::read_f32(value.items()[0]));
    auto end = TRY(utils::json::read_f32(value.items()[1]));
    return std::pair { start, end };
}

utils::Result<KeyDefinition> read_key_definition(const Value& value)
{
    KeyDefinition definition;
    RecordReader reader("struct KeyDefinition");
    reader.field("timing", Presence::Defaulted, [&](const Value& v) -> utils::Result<void> {
        definition.timing = TRY((utils::json::read_list<std::pair<float, float>>(v, read_pair)));
        return {};
    });
    reader.field("audio_file", Presence::Defaulted, [&](const Value& v) -> utils::Result<void> {
        definition.audio_file = TRY(utils::json::read_optional_string(v));
        return {};
    });
    TRY(reader.read(value));
    return definition;
}

utils::Result<SoundpackOptions> read_options(const Value& value)
{
    SoundpackOptions options;
    RecordReader reader("struct SoundpackOptions");
    reader.field("recommended_volume", Presence::Defaulted, [&](const Value& v) -> utils::Result<void> {
        options.recommended_volume = TRY(utils::json::read_f32(v));
        return {};
    });
    reader.field("random_pitch", Presence::Defaulted, [&](const Value& v) -> utils::Result<void> {
        options.random_pitch = TRY(utils::json::read_bool(v));
        return {};
    });
    TRY(reader.read(value));
    return options;
}

utils::Result<std::optional<std::vector<std::string>>> read_optional_tags(const Value& value)
{
    if (value.is_null())
        return std::optional<std::vector<std::string>>();
    return std::optional<std::vector<std::string>>(TRY(utils::json::read_string_list(value)));
}

RecordReader::FieldReader optional_text(std::optional<std::string>& target)
{
    return [&target](const Value& v) -> utils::Result<void> {
        target = TRY(utils::json::read_optional_string(v));
        return {};
    };
}

} // namespace

const char* soundpack_type_name(SoundpackType type)
{
    return type == SoundpackType::Mouse ? "Mouse" : "Keyboard";
}

utils::Result<SoundpackType> read_soundpack_type(const Value& value)
{
    const std::string* name = nullptr;
    if (value.is_string()) {
        name = &value.as_string();
    } else if (value.is_object() && value.members().size() == 1 && value.members()[0].value.is_null()) {
        name = &value.members()[0].key;
    } else {
        return utils::json::invalid_type(value, "enum SoundpackType");
    }
    if (*name == "Keyboard")
        return SoundpackType::Keyboard;
    if (*name == "Mouse")
        return SoundpackType::Mouse;
    return utils::json::unknown_variant(*name, { "Keyboard", "Mouse" }, value);
}

utils::Result<SoundPack> read_sound_pack(const Value& value)
{
    SoundPack pack;
    RecordReader reader("struct SoundPack");
    reader.field("id", Presence::Required, [&](const Value& v) -> utils::Result<void> {
        pack.id = TRY(utils::json::read_string(v));
        return {};
    });
    reader.field("name", Presence::Required, [&](const Value& v) -> utils::Result<void> {
        pack.name = TRY(utils::json::read_string(v));
        return {};
    });
    reader.field("description", Presence::Optional, optional_text(pack.description));
    reader.field("author", Presence::Optional, optional_text(pack.author));
    reader.field("version", Presence::Optional, optional_text(pack.version));
    reader.field("config_version", Presence::Optional, optional_text(pack.config_version));
    reader.field("icon", Presence::Optional, optional_text(pack.icon));
    reader.field("audio_file", Presence::Optional, optional_text(pack.audio_file));
    reader.field("license", Presence::Optional, optional_text(pack.license));
    reader.field("tags", Presence::Optional, [&](const Value& v) -> utils::Result<void> {
        pack.tags = TRY(read_optional_tags(v));
        return {};
    });
    reader.field("created_at", Presence::Optional, optional_text(pack.created_at));
    reader.field("definition_method", Presence::Required, [&](const Value& v) -> utils::Result<void> {
        pack.definition_method = TRY(utils::json::read_string(v));
        return {};
    });
    reader.field("options", Presence::Defaulted, [&](const Value& v) -> utils::Result<void> {
        pack.options = TRY(read_options(v));
        return {};
    });
    reader.field("soundpack_type", Presence::Defaulted, [&](const Value& v) -> utils::Result<void> {
        pack.soundpack_type = TRY(read_soundpack_type(v));
        return {};
    });
    reader.field("config_version_num", Presence::Defaulted, [&](const Value& v) -> utils::Result<void> {
        pack.config_version_num = TRY(utils::json::read_u32(v));
        return {};
    });
    reader.field("definitions", Presence::Required, [&](const Value& v) -> utils::Result<void> {
        pack.definitions = TRY((utils::json::read_map<std::map<std::string, KeyDefinition>>(v, read_key_definition)));
        return {};
    });
    TRY(reader.read(value));
    return pack;
}

utils::Result<SoundPack> parse_sound_pack(std::string_view text)
{
    auto value = TRY(utils::json::parse(text));
    return read_sound_pack(value);
}

} // namespace state::soundpack_library
