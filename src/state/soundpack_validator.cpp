#include "state/soundpack_validator.h"

#include "platform/file.h"
#include "platform/folders.h"
#include "state/path.h"
#include "state/soundpack_library/identifiers.h"
#include "state/soundpack_library/zip_install.h"
#include "state/soundpack_library/zip_reader.h"
#include "utils/text.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <cstring>
#include <map>

namespace state {

using utils::json::Value;

namespace {

bool has(const Value& config, std::string_view key)
{
    return config.is_object() && config.find(key) != nullptr;
}

SoundpackValidationResult missing_outcome(std::vector<std::string> missing, std::string message,
    std::optional<uint32_t> config_version, std::optional<std::string> version, bool can_be_converted)
{
    SoundpackValidationResult result;
    result.message = std::move(message);
    result.version = std::move(version);
    result.config_version = config_version;
    result.status.kind = SoundpackValidation::Kind::MissingFields;
    result.status.missing = std::move(missing);
    result.can_be_converted = can_be_converted;
    return result;
}

bool ends_with_audio_extension(std::string_view name)
{
    auto lower = utils::to_lower(name);
    for (const char* extension : { ".ogg", ".wav", ".mp3", ".flac" })
        if (lower.ends_with(extension))
            return true;
    return false;
}

// A ZIP with no entries: only the end-of-central-directory record (22 bytes
// and its comment), saying there are none.
bool is_entryless_zip(std::string_view bytes)
{
    auto u16 = [&](size_t at) { return unsigned(uint8_t(bytes[at])) | unsigned(uint8_t(bytes[at + 1])) << 8; };
    return bytes.size() >= 22 && bytes.substr(0, 4) == std::string_view("PK\x05\x06", 4) && u16(8) == 0 && u16(10) == 0
        && u16(20) == bytes.size() - 22;
}

} // namespace

const char* validation_status_text(const SoundpackValidation& status)
{
    switch (status.kind) {
    case SoundpackValidation::Kind::Valid:
        return "valid";
    case SoundpackValidation::Kind::InvalidVersion:
        return "invalid_version";
    case SoundpackValidation::Kind::InvalidStructure:
        return "invalid_structure";
    case SoundpackValidation::Kind::MissingFields:
        return "missing_fields";
    case SoundpackValidation::Kind::V1NeedsConversion:
        return "v1_needs_conversion";
    case SoundpackValidation::Kind::RequiresNewerAppVersion:
        return "requires_newer_app_version";
    }
    return "valid";
}

std::optional<uint32_t> read_config_version(const Value& config)
{
    if (!config.is_object())
        return std::nullopt;
    const auto* value = config.find("config_version");
    if (!value)
        return std::nullopt;
    if (value->is_number()) {
        if (value->number_kind() == utils::json::NumberKind::Unsigned && value->as_u64_bits() <= UINT32_MAX)
            return uint32_t(value->as_u64_bits());
        return std::nullopt;
    }
    if (!value->is_string())
        return std::nullopt;
    auto n = state::soundpack_library::parse_plus_decimal(utils::trim(value->as_string()));
    if (!n || *n > UINT32_MAX)
        return std::nullopt;
    return uint32_t(*n);
}

SoundpackValidationResult check_v2_structure(const Value& config, bool declared,
    const std::optional<std::string>& version)
{
    std::optional<uint32_t> declared_version = declared ? std::optional<uint32_t>(2) : std::nullopt;
    std::vector<std::string> missing;
    if (!has(config, "name"))
        missing.push_back("name");
    if (!has(config, "author") && !has(config, "m_author"))
        missing.push_back("author");
    const Value* definitions = nullptr;
    if (has(config, "definitions"))
        definitions = config.find("definitions");
    else if (has(config, "defs"))
        definitions = config.find("defs");
    if (!definitions)
        missing.push_back("definitions");
    if (!missing.empty()) {
        auto message = fmt::format("Missing required V2 fields: {}", fmt::join(missing, ", "));
        return missing_outcome(std::move(missing), std::move(message), declared_version, version, false);
    }

    const auto* method = config.find("definition_method");
    bool multi = method && method->is_string() && method->as_string() == "multi";
    std::vector<std::string> problems;
    if (!definitions->is_object()) {
        problems.push_back("definitions field should be an object");
    } else {
        // Each key once (its last value), in byte order; no copy of the tree.
        std::map<std::string_view, const Value*> sorted;
        for (const auto& member : definitions->members())
            sorted[member.key] = &member.value;
        for (const auto& [key, entry] : sorted) {
            const Value* tested = entry;
            if (entry->is_object()) {
                if (const auto* timing = entry->find("timing"))
                    tested = timing;
                else if (multi && entry->find("audio_file"))
                    continue;
            }
            if (!tested->is_array()) {
                problems.push_back(fmt::format("Invalid definitions entry for '{}': expected timing array", key));
                continue;
            }
            for (size_t i = 0; i < tested->items().size(); ++i) {
                const auto& element = tested->items()[i];
                if (!element.is_array())
                    problems.push_back(fmt::format("Invalid timing entry for '{}[{}]': expected array", key, i));
                else if (element.items().size() != 2)
                    problems.push_back(fmt::format("Invalid timing array for '{}[{}]': expected [start, end]", key, i));
            }
        }
    }
    if (const auto* mouse = config.find("mouse"); mouse && !mouse->is_bool())
        problems.push_back("mouse field should be boolean");

    SoundpackValidationResult result;
    result.version = version;
    if (!problems.empty()) {
        auto joined = fmt::format("{}", fmt::join(problems, "; "));
        result.message = fmt::format("V2 structure issues: {}", joined);
        result.config_version = declared_version;
        result.status.kind = SoundpackValidation::Kind::InvalidStructure;
        result.status.structure_problem = joined;
        return result;
    }
    result.message = "Valid V2 soundpack configuration";
    result.config_version = 2;
    result.status.kind = SoundpackValidation::Kind::Valid;
    result.is_valid_v2 = true;
    return result;
}

SoundpackValidationResult validate_soundpack_config(const std::string& config_path)
{
    SoundpackValidationResult result;
    auto text = read_text_file(config_path);
    if (text.is_error()) {
        result.message = fmt::format("Failed to read config file: {}", text.error().message());
        result.status.kind = SoundpackValidation::Kind::InvalidStructure;
        result.status.structure_problem = fmt::format("Cannot read config file: {}", text.error().message());
        return result;
    }
    auto parsed = utils::json::parse(text.value());
    if (parsed.is_error()) {
        result.message = fmt::format("Invalid JSON format: {}", parsed.error().message());
        result.status.kind = SoundpackValidation::Kind::InvalidStructure;
        result.status.structure_problem = fmt::format("Invalid JSON: {}", parsed.error().message());
        return result;
    }
    return classify_soundpack_config(parsed.value());
}

SoundpackValidationResult classify_soundpack_config(const Value& config)
{
    SoundpackValidationResult result;
    auto n = read_config_version(config);
    std::optional<std::string> version;
    if (const auto* v = config.is_object() ? config.find("version") : nullptr; v && v->is_string())
        version = v->as_string();
    bool has_defines = has(config, "defines");
    bool has_sound = has(config, "sound");
    bool has_method = has(config, "method") || has(config, "key_define_type");
    bool has_definitions = has(config, "definitions") || has(config, "defs");
    bool has_author = has(config, "author");
    bool has_name = has(config, "name");

    auto first_version = [&] {
        SoundpackValidationResult v1;
        v1.message = has_method ? "Version 1 soundpack with method field detected, needs conversion to V2 format"
                                : "Version 1 soundpack detected, needs conversion to V2 format";
        v1.version = version;
        v1.config_version = 1;
        v1.status.kind = SoundpackValidation::Kind::V1NeedsConversion;
        v1.can_be_converted = true;
        return v1;
    };

    if (n && *n >= 3) {
        result.message = "This soundpack requires a newer version of Clackwave";
        result.version = version;
        result.config_version = *n;
        result.status.kind = SoundpackValidation::Kind::RequiresNewerAppVersion;
        result.status.newer_version = *n;
        return result;
    }
    if (n && *n == 2)
        return check_v2_structure(config, true, version);
    if (n && *n == 1)
        return first_version();
    if (has_sound && has_defines && !has_definitions)
        return first_version();
    if (has_definitions && has_author)
        return check_v2_structure(config, false, version);

    std::vector<std::string> missing;
    if (!has_definitions && !has_defines)
        missing.push_back("definitions or defines");
    if (!has_name)
        missing.push_back("name");
    auto message = fmt::format("Missing required fields: {}", fmt::join(missing, ", "));
    return missing_outcome(std::move(missing), std::move(message), n, version, has_sound && has_defines);
}

utils::Result<void> check_zip_file(const std::string& zip_path)
{
    auto status = platform::file_status(zip_path);
    if (status.is_error())
        return utils::Error("File does not exist");
    if (!utils::to_lower_full(zip_path).ends_with(".zip"))
        return utils::Error("File must be a ZIP archive");
    // A pipe or a device would block the reader or never end.
    if (!status->is_regular())
        return utils::Error(
            fmt::format("Cannot open file: {}", status->is_folder() ? std::strerror(EISDIR) : "Not a regular file"));
    auto reader = state::soundpack_library::ZipReader::open(zip_path, "Cannot open file", "Invalid ZIP file");
    if (reader.is_error()) {
        // The reader does not take a ZIP that is nothing but its end record.
        if (status->size >= 22 && status->size <= 22 + 65535)
            if (auto bytes = platform::read_file(zip_path); bytes.is_ok() && is_entryless_zip(bytes.value()))
                return utils::Error("ZIP file is empty");
        return reader.release_error();
    }
    state::soundpack_library::ZipReader::Entry entry;
    auto first = reader->next(entry);
    if (first.is_error())
        return utils::Error(fmt::format("Invalid ZIP file: {}", first.error().message()));
    if (!first.value())
        return utils::Error("ZIP file is empty");
    return utils::ok();
}

utils::Result<ValidatedZip> validate_soundpack_zip(const std::string& zip_path)
{
    namespace library = state::soundpack_library;
    auto config_bytes = TRY(library::read_zip_config_text(zip_path, "Cannot open ZIP file", "Invalid ZIP archive"));

    std::string name = "Unknown";
    std::string method = "single";
    if (auto parsed = utils::json::parse(config_bytes); parsed.is_ok() && parsed->is_object()) {
        if (const auto* v = parsed->find("name"); v && v->is_string())
            name = v->as_string();
        if (const auto* v = parsed->find("method"); v && v->is_string())
            method = v->as_string();
    }

    bool has_audio = false;
    TRY(library::list_zip_entries(
        zip_path,
        [&](const library::ZipEntryInfo& entry) {
            if (!library::is_ignored_zip_entry(entry.name) && ends_with_audio_extension(entry.name))
                has_audio = true;
        },
        "Cannot open ZIP file", "Invalid ZIP archive", "Cannot read file in archive"));
    if (method == "single" && !has_audio)
        return utils::Error("No audio files found in soundpack");

    // The copy the validator reads lies in our private temp folder, 0600.
    auto folder = platform::private_temp_dir();
    if (folder.is_error())
        return utils::Error(fmt::format("Cannot write temp config: {}", folder.error().message()));
    auto temp = folder.value() / fmt::format("clackwave-validate-{}.json", library::random_uuid_v4());
    auto fd = platform::create_private_file(temp);
    if (fd.is_error())
        return utils::Error(fmt::format("Cannot write temp config: {}", fd.error().message()));
    platform::TempFileGuard guard(temp); // gone once the check has read it
    auto written = platform::write_all(fd->get(), config_bytes);
    fd->reset();
    if (written.is_error())
        return utils::Error(fmt::format("Cannot write temp config: {}", std::strerror(written.error().code())));
    auto verdict = validate_soundpack_config(temp.string());

    switch (verdict.status.kind) {
    case SoundpackValidation::Kind::Valid:
    case SoundpackValidation::Kind::V1NeedsConversion:
        return ValidatedZip { name, std::move(config_bytes) };
    case SoundpackValidation::Kind::InvalidStructure:
        return utils::Error(fmt::format("Invalid soundpack structure: {}", verdict.status.structure_problem));
    case SoundpackValidation::Kind::MissingFields:
        return utils::Error(fmt::format("Missing required fields: {}", fmt::join(verdict.status.missing, ", ")));
    case SoundpackValidation::Kind::RequiresNewerAppVersion:
    case SoundpackValidation::Kind::InvalidVersion:
        return utils::Error("This soundpack requires a newer version of Clackwave");
    }
    return utils::Error("This soundpack requires a newer version of Clackwave");
}

} // namespace state
