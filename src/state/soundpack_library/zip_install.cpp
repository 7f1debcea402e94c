#include "state/soundpack_library/zip_install.h"

#include "platform/file.h"
#include "state/soundpack_library/pack_files.h"
#include "state/soundpack_library/zip_reader.h"

#include "utils/text.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <vector>

namespace state::soundpack_library {

namespace fs = std::filesystem;

namespace {

std::string_view last_component(std::string_view name)
{
    auto cut = name.find_last_of("/\\");
    return cut == std::string_view::npos ? name : name.substr(cut + 1);
}

std::string unusable_name_message(std::string_view entry_name)
{
    return fmt::format("The ZIP contains a file with a name that cannot be used: '{}'", entry_name);
}

// Name checks plus the entry kinds we accept: files and folders only.
utils::Result<std::optional<std::string>> check_entry(const ZipReader::Entry& entry)
{
    if (!entry.name_is_utf8 || utils::is_unsafe_entry_path(entry.name) || entry.type == ZipReader::Type::Other)
        return utils::Error(unusable_name_message(entry.name));
    if (entry.type == ZipReader::Type::Folder)
        return std::optional<std::string>();
    return check_zip_entry_name(entry.name);
}

// Every entry in turn with its name checked ("Failed to read archive entry: {}");
// `visit` gets the files' names, folders are passed over. The first error ends it.
template<typename Visit>
utils::Result<void> for_each_checked_file(ZipReader& reader, Visit&& visit)
{
    ZipReader::Entry entry;
    for (;;) {
        auto more = reader.next(entry);
        if (more.is_error())
            return utils::Error(fmt::format("Failed to read archive entry: {}", more.error().message()));
        if (!more.value())
            return utils::ok();
        auto file_name = TRY(check_entry(entry));
        if (file_name)
            TRY(visit(*file_name));
    }
}

struct FoundConfig {
    std::string text;
};

// One pass: every name checked, duplicates refused, the config's bytes kept.
utils::Result<FoundConfig> find_and_read_config(ZipReader& reader)
{
    std::set<std::string> seen;
    bool found = false;
    std::string config_bytes;
    std::optional<std::string> config_error;
    TRY(for_each_checked_file(reader, [&](const std::string& name) -> utils::Result<void> {
        auto lower = utils::to_lower(name);
        if (!seen.insert(lower).second)
            return utils::Error(fmt::format(
                "The ZIP has more than one file named '{}'. Every file in a sound pack needs a name of its own.",
                name));
        if (lower != "config.json")
            return utils::ok();
        found = true;
        char buffer[65536];
        for (;;) {
            auto got = reader.read(buffer, sizeof buffer);
            if (got.is_error()) {
                config_error = fmt::format("Failed to read config.json: {}", got.error().message());
                break;
            }
            if (got.value() == 0)
                break;
            config_bytes.append(buffer, got.value());
            if (config_bytes.size() > MAX_CONFIG_BYTES)
                break; // enough to know it is too large
        }
        return utils::ok();
    }));
    if (!found)
        return utils::Error("No config.json found in ZIP file");
    if (config_error)
        return utils::Error(*config_error);
    if (config_bytes.size() > MAX_CONFIG_BYTES)
        return utils::Error("The sound pack's config.json is too large.");
    if (!utils::is_valid_utf8(config_bytes))
        return utils::Error("Failed to read config.json: stream did not contain valid UTF-8");
    return FoundConfig { std::move(config_bytes) };
}

// Entries of the opened archive into the (new, empty) pack folder.
utils::Result<void> unpack_entries(ZipReader& reader, const fs::path& target)
{
    uint64_t total = 0;
    std::vector<char> buffer(65536);
    return for_each_checked_file(reader, [&](const std::string& name) -> utils::Result<void> {
        auto out_path = target / name;
        auto out = platform::create_new_file(out_path, 0644);
        if (out.is_error())
            return utils::Error(fmt::format("Failed to create output file: {}", std::strerror(out.error().code())));
        // Copy through a limit of one byte more than what may still be written.
        uint64_t limit = MAX_UNPACKED_BYTES + 1 - total;
        uint64_t copied = 0;
        while (copied < limit) {
            size_t want = size_t(std::min<uint64_t>(buffer.size(), limit - copied));
            auto got = reader.read(buffer.data(), want);
            if (got.is_error())
                return utils::Error(fmt::format("Failed to extract file: {}", got.error().message()));
            if (got.value() == 0)
                break;
            auto written = platform::write_all(out->get(), std::string_view(buffer.data(), got.value()));
            if (written.is_error())
                return utils::Error(fmt::format("Failed to extract file: {}", written.error().message()));
            copied += got.value();
        }
        total += copied;
        if (total > MAX_UNPACKED_BYTES)
            return utils::Error("The sound pack is too large once unpacked.");
        return utils::ok();
    });
}

} // namespace

bool is_ignored_zip_entry(std::string_view entry_name)
{
    std::string name(entry_name);
    for (char& c : name)
        if (c == '\\')
            c = '/';
    std::string_view view(name);
    size_t start = 0;
    std::string_view last;
    while (start <= view.size()) {
        auto end = view.find('/', start);
        if (end == std::string_view::npos)
            end = view.size();
        auto component = view.substr(start, end - start);
        if (component == "__MACOSX")
            return true;
        last = component;
        start = end + 1;
    }
    return last.starts_with("._") || last == "desktop.ini" || last == ".DS_Store" || last == "Thumbs.db";
}

utils::Result<std::optional<std::string>> check_zip_entry_name(std::string_view entry_name)
{
    if (is_ignored_zip_entry(entry_name))
        return std::optional<std::string>();
    auto file_name = last_component(entry_name);
    if (file_name.empty())
        return std::optional<std::string>();
    if (utils::is_unsafe_entry_path(entry_name) || !utils::is_valid_folder_name(file_name))
        return utils::Error(unusable_name_message(entry_name));
    return std::optional<std::string>(std::string(file_name));
}

utils::Result<std::string> read_zip_config_text(const fs::path& archive, std::string_view open_error,
    std::string_view read_error)
{
    auto reader = TRY(ZipReader::open(archive, open_error, read_error));
    auto found = TRY(find_and_read_config(reader));
    return std::move(found.text);
}

utils::Result<utils::json::Value> open_zip_config(const fs::path& archive)
{
    auto text = TRY(read_zip_config_text(archive));
    auto config = utils::json::parse(text);
    if (config.is_error())
        return utils::Error(fmt::format("Failed to parse config.json: {}", config.error().message()));
    return config.release_value();
}

utils::Result<void> write_pack_config(const fs::path& pack_folder, const utils::json::Value& config)
{
    auto text = utils::json::to_pretty_string(config.canonical());
    auto written = write_file_atomic(pack_folder / "config.json", text);
    if (written.is_error())
        return utils::Error(fmt::format("Failed to write updated config.json: {}", written.error().message()));
    return utils::ok();
}

utils::Result<NewPackFolder> create_pack_folder(utils::json::Value& config, PackKindHint hint, const fs::path& root)
{
    NewPackFolder pack;
    const auto* config_name = string_member(config, "name");
    pack.name = config_name ? *config_name : "Unknown Soundpack";
    auto [pack_id, generated] = pack_id_from_config(config);
    if (generated && config.is_object()) {
        if (auto* id = config.find("id"))
            *id = utils::json::Value(pack_id);
        else
            config.set("id", utils::json::Value(pack_id));
    }
    if (!utils::is_valid_folder_name(pack_id))
        return utils::Error(invalid_pack_id_message(pack_id));
    auto kind = pack_kind_from_config(config, hint);
    pack.target = root / kind / pack_id;
    pack.identifier = kind + "/" + pack_id;
    pack.pack_id = pack_id;

    auto state = check_install_target(pack.target, pack.identifier);
    if (state.kind == InstallTarget::Kind::AlreadyInstalled)
        return utils::Error(already_exists_message(pack_id));
    if (state.kind == InstallTarget::Kind::Builtin)
        return utils::Error(builtin_clash_message(pack.identifier));

    std::error_code error;
    fs::create_directories(pack.target.parent_path(), error);
    if (error)
        return utils::Error(fmt::format("Failed to create soundpack directory: {}", error.message()));
    if (auto made = platform::make_folder(pack.target, 0755); made.is_error()) {
        if (made.error().code() == EEXIST)
            return utils::Error(already_exists_message(pack_id));
        return utils::Error(
            fmt::format("Failed to create soundpack directory: {}", std::strerror(made.error().code())));
    }
    return pack;
}

utils::Result<InstalledPack> extract_soundpack_zip(const fs::path& archive, PackKindHint hint, const fs::path& root)
{
    auto config = TRY(open_zip_config(archive));
    auto pack = TRY(create_pack_folder(config, hint, root));
    const auto& target = pack.target;

    auto fill = [&]() -> utils::Result<void> {
        auto reader = TRY(ZipReader::open(archive, "Failed to reopen ZIP", "Failed to reread ZIP archive"));
        TRY(unpack_entries(reader, target));
        TRY(write_pack_config(target, config));
        return utils::ok();
    };
    if (auto filled = fill(); filled.is_error()) {
        remove_all_quietly(target);
        return filled.release_error();
    }
    return InstalledPack { pack.name, pack.pack_id, pack.identifier };
}

utils::Result<std::string> zip_pack_id(const fs::path& archive)
{
    auto config = TRY(open_zip_config(archive));
    auto id = pack_id_from_config(config).id;
    if (!utils::is_valid_folder_name(id))
        return utils::Error(invalid_pack_id_message(id));
    return id;
}

utils::Result<std::optional<uint64_t>> zip_pack_version(const fs::path& archive)
{
    auto config = TRY(open_zip_config(archive));
    return config_version_number(config);
}

utils::Result<InstallTarget> zip_pack_install_state(const fs::path& archive, PackKindHint hint, const fs::path& root)
{
    auto config = TRY(open_zip_config(archive));
    auto id = pack_id_from_config(config).id;
    if (!utils::is_valid_folder_name(id))
        return utils::Error(invalid_pack_id_message(id));
    auto kind = pack_kind_from_config(config, hint);
    return check_install_target(root / kind / id, kind + "/" + id);
}

utils::Result<void> list_zip_entries(const fs::path& archive, const std::function<void(const ZipEntryInfo&)>& visit,
    std::string_view open_error_prefix, std::string_view read_error_prefix, std::string_view entry_error_prefix)
{
    auto reader = TRY(ZipReader::open(archive, open_error_prefix, read_error_prefix));
    ZipReader::Entry entry;
    for (;;) {
        auto more = reader.next(entry);
        if (more.is_error())
            return utils::Error(fmt::format("{}: {}", entry_error_prefix, more.error().message()));
        if (!more.value())
            return utils::ok();
        visit(ZipEntryInfo { entry.name });
    }
}

} // namespace state::soundpack_library
