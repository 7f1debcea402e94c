#include "libs/themes/custom_images.h"

#include "libs/themes/image_codec.h"
#include "platform/file.h"
#include "platform/process.h"
#include "state/json_store.h"
#include "state/paths.h"
#include "state/theme_records.h"
#include "utils/file_names.h"
#include "utils/json/record_reader.h"
#include "utils/log.h"
#include "utils/sha256.h"
#include "utils/text.h"

#include <fmt/format.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace libs::themes {

using namespace utils::json;

std::mutex CUSTOM_IMAGES_LOCK;

std::string sha256_hex(std::string_view bytes)
{
    return utils::sha256_hex(bytes);
}

utils::Result<std::string> custom_image_file_name(std::string_view bytes)
{
    auto type = decoded_image_type(bytes);
    if (!type)
        return utils::Error(std::string(NOT_AN_IMAGE));
    return fmt::format("img-{}.{}", sha256_hex(bytes).substr(0, 32), *type);
}

namespace {

std::string os_text(int code)
{
    return std::strerror(code);
}

utils::Error save_error(const utils::Error& error)
{
    return utils::Error(fmt::format("Could not save the image: {}", error.message()));
}

struct Probe {
    enum class Kind { Missing, RegularFile, Other, Failed } kind = Kind::Missing;
    std::uint64_t size = 0;
    int error = 0;
};

// Links are not followed: a link in the folder is "something else", which a
// store replaces with a file of its own rather than writing through it.
Probe probe(const fs::path& path)
{
    auto status = platform::link_status(path);
    if (status.is_error()) {
        if (status.error().code() == ENOENT)
            return {};
        return { Probe::Kind::Failed, 0, status.error().code() };
    }
    if (status->is_regular())
        return { Probe::Kind::RegularFile, status->size, 0 };
    return { Probe::Kind::Other, 0, 0 };
}

std::atomic<std::uint64_t> temp_counter { 0 };

utils::Result<fs::path> write_image_temp_file(const fs::path& folder, std::string_view file_name,
    std::string_view bytes)
{
    fs::path temp = folder
        / fmt::format("{}.{}.{}.partial", file_name, platform::process_id(), temp_counter.fetch_add(1));
    auto fd = platform::create_private_file(temp);
    if (fd.is_error())
        return save_error(fd.error());
    platform::TempFileGuard guard(temp);
    auto fd_value = fd.release_value();
    if (auto written = platform::write_all(fd_value.get(), bytes); written.is_error())
        return save_error(written.error());
    if (auto synced = platform::sync_file(fd_value.get()); synced.is_error())
        return save_error(utils::Error::from_errno("fsync " + temp.string(), synced.error().code()));
    if (auto closed = fd_value.close(); closed.is_error())
        return save_error(closed.error());
    guard.disarm();
    return temp;
}

utils::Result<void> move_image_into_place(const fs::path& temp, const fs::path& final_path, std::uint64_t expected)
{
    auto renamed = platform::rename_file(temp, final_path);
    if (renamed) {
        platform::sync_folder(final_path.parent_path());
        return {};
    }
    int code = renamed.error().code();
    (void)platform::remove_file(temp);
    Probe now = probe(final_path);
    if (now.kind == Probe::Kind::RegularFile && now.size == expected)
        return {};
    return utils::Error(fmt::format("Could not save the image: {}", os_text(code)));
}

void record_owned(const fs::path& owned_list, const std::string& name, bool created)
{
    auto state = load_owned_images(owned_list);
    if (created) {
        OwnedMarks images;
        if (auto* unreadable = std::get_if<OwnedUnreadable>(&state)) {
            utils::warn("⚠️ Could not read {}: {}", owned_list.string(), unreadable->message);
            return;
        }
        if (auto* list = std::get_if<OwnedList>(&state))
            images = std::move(list->images);
        images.insert_or_assign(name, std::nullopt);
        save_owned_images(owned_list, images);
        return;
    }
    if (auto* list = std::get_if<OwnedList>(&state)) {
        auto found = list->images.find(name);
        if (found != list->images.end() && found->second) {
            found->second.reset();
            save_owned_images(owned_list, list->images);
        }
    }
}

} // namespace

utils::Result<StoredImage> store_custom_image(const fs::path& folder, const fs::path& owned_list,
    std::string_view bytes)
{
    std::lock_guard lock(CUSTOM_IMAGES_LOCK);
    std::string name = TRY(custom_image_file_name(bytes));
    fs::path final_path = folder / name;
    StoredImage stored { name, false };
    Probe existing = probe(final_path);
    switch (existing.kind) {
    case Probe::Kind::RegularFile:
        if (existing.size == bytes.size())
            break;
        [[fallthrough]];
    case Probe::Kind::Other: {
        fs::path temp = TRY(write_image_temp_file(folder, name, bytes));
        TRY(move_image_into_place(temp, final_path, bytes.size()));
        break;
    }
    case Probe::Kind::Missing: {
        TRY(state::ensure_dir(folder));
        fs::path temp = TRY(write_image_temp_file(folder, name, bytes));
        auto linked = platform::link_file(temp, final_path);
        if (linked) {
            (void)platform::remove_file(temp);
            platform::sync_folder(folder);
            stored.created = true;
        } else if (linked.error().code() == EEXIST) {
            Probe now = probe(final_path);
            if (now.kind == Probe::Kind::RegularFile && now.size == bytes.size())
                (void)platform::remove_file(temp);
            else
                TRY(move_image_into_place(temp, final_path, bytes.size()));
        } else {
            TRY(move_image_into_place(temp, final_path, bytes.size()));
            stored.created = true;
        }
        break;
    }
    case Probe::Kind::Failed:
        return utils::Error(fmt::format("Could not save the image: {}", os_text(existing.error)));
    }
    record_owned(owned_list, name, stored.created);
    return stored;
}

fs::path custom_images_dir()
{
    return state::user_data_root() / "custom_images";
}

fs::path owned_images_path()
{
    return state::data_dir() / "owned-images.json";
}

utils::Result<SavedImage> save_custom_image(std::string_view bytes)
{
    auto stored = TRY(store_custom_image(custom_images_dir(), owned_images_path(), bytes));
    return SavedImage { std::string(REFERENCE_PREFIX) + stored.file_name, stored.created };
}

utils::Result<std::string> save_picked_image(std::string bytes, std::optional<std::string>)
{
    return TRY(save_custom_image(bytes)).reference;
}

std::optional<fs::path> custom_image_path(const fs::path& folder, std::string_view reference)
{
    if (!reference.starts_with(REFERENCE_PREFIX))
        return std::nullopt;
    std::string_view name = reference.substr(REFERENCE_PREFIX.size());
    if (!utils::is_valid_folder_name(name))
        return std::nullopt;
    return folder / std::string(name);
}

utils::Result<OwnedMarks> deserialize_owned_images(std::string_view text)
{
    auto value = TRY(parse(text));
    OwnedMarks images;
    RecordReader reader("struct OwnedImages");
    reader
        .field("images", Presence::Defaulted,
            [&images](const Value& v) -> utils::Result<void> {
                images = TRY(
                    read_map<OwnedMarks>(v, [](const Value& mark) -> utils::Result<std::optional<utils::UtcTime>> {
                        if (mark.is_null())
                            return std::optional<utils::UtcTime>();
                        return std::optional<utils::UtcTime>(TRY(state::read_date_time(mark)));
                    }));
                return {};
            })
        .object_only();
    TRY(reader.read(value));
    return images;
}

OwnedImagesState load_owned_images(const fs::path& path)
{
    auto bytes = platform::read_file(path);
    if (bytes.is_error()) {
        if (bytes.error().code() == ENOENT)
            return OwnedList {};
        return OwnedUnreadable { bytes.error().message() };
    }
    auto parsed = deserialize_owned_images(bytes.value());
    if (parsed.is_ok())
        return OwnedList { parsed.release_value() };
    utils::warn("⚠️ {} is damaged ({}), so no image counts as made by this copy", path.string(),
        parsed.error().message());
    auto aside = state::set_aside_damaged_file(path);
    if (auto* failed = std::get_if<state::SetAsideFailed>(&aside))
        return OwnedUnreadable { fmt::format("could not move the damaged list aside: {}", failed->message) };
    return OwnedSetAside {};
}

void save_owned_images(const fs::path& path, const OwnedMarks& images)
{
    Value map = Value::object();
    for (const auto& [name, mark] : images)
        map.set(name, mark ? Value(utils::format_rfc3339(*mark)) : Value());
    Value document = Value::object();
    document.set("images", std::move(map));
    if (auto written = state::write_atomic(document, path); written.is_error())
        utils::warn("⚠️ Could not save {}: {}", path.string(), written.error().message());
}

bool image_file_is_gone(const fs::path& path)
{
    auto status = platform::link_status(path);
    return status.is_error() && status.error().code() == ENOENT;
}

// --- Clean-up ---------------------------------------------------------------

utils::Result<std::string> read_image_reference_text(const fs::path& config_file, const fs::path& saved_themes_file,
    const fs::path& folder)
{
    std::vector<fs::path> files { config_file, saved_themes_file };
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error && error != std::errc::no_such_file_or_directory)
        return utils::Error(fmt::format("{}: {}", folder.string(), error.message()));
    if (!error) {
        for (; it != fs::directory_iterator(); it.increment(error)) {
            if (error)
                return utils::Error(fmt::format("{}: {}", folder.string(), error.message()));
            std::string name = utils::lossy_utf8(it->path().filename().string());
            if (name.find(".corrupt") != std::string::npos)
                files.push_back(it->path());
        }
        if (error)
            return utils::Error(fmt::format("{}: {}", folder.string(), error.message()));
    }
    std::string text;
    for (const auto& file : files) {
        auto bytes = platform::read_file(file);
        if (bytes.is_error()) {
            if (bytes.error().code() == ENOENT)
                continue;
            return utils::Error(fmt::format("{}: {}", file.string(), bytes.error().message()));
        }
        text += utils::lossy_utf8(bytes.value());
        text += '\n';
    }
    return text;
}

namespace {

bool is_candidate_name(std::string_view name)
{
    if (!name.starts_with("img-") || name.size() < 4 + 32 + 2)
        return false;
    for (char c : name.substr(4, 32)) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    if (name[36] != '.')
        return false;
    std::string_view extension = name.substr(37);
    if (extension.empty() || extension.size() > 5)
        return false;
    for (char c : extension) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')))
            return false;
    }
    return true;
}

bool older_than(const utils::UtcTime& mark, std::int64_t limit, const utils::UtcTime& now)
{
    // mark + limit < now, seconds first, then the sub-second part.
    std::int64_t due = mark.seconds + limit;
    return due < now.seconds || (due == now.seconds && mark.nanoseconds < now.nanoseconds);
}

} // namespace

std::vector<fs::path> remove_unused_images(const fs::path& image_folder, const fs::path& owned_list,
    const fs::path& config_file, const fs::path& saved_themes_file, const fs::path& corrupt_folder,
    std::int64_t age_limit_seconds, utils::UtcTime now)
{
    std::lock_guard lock(CUSTOM_IMAGES_LOCK);
    std::vector<fs::path> deleted;
    auto state = load_owned_images(owned_list);
    if (std::holds_alternative<OwnedSetAside>(state))
        return deleted;
    if (auto* unreadable = std::get_if<OwnedUnreadable>(&state)) {
        utils::warn("⚠️ Unused images were left: could not read {}: {}", owned_list.string(), unreadable->message);
        return deleted;
    }
    auto reference = read_image_reference_text(config_file, saved_themes_file, corrupt_folder);
    if (reference.is_error()) {
        utils::warn("⚠️ Unused images were left: could not read {}", reference.error().message());
        return deleted;
    }
    OwnedMarks images = std::get<OwnedList>(state).images;
    const OwnedMarks as_read = images;
    std::erase_if(images, [&](const auto& entry) { return image_file_is_gone(image_folder / entry.first); });
    for (auto& [name, mark] : images) {
        if (reference.value().find(name) != std::string::npos)
            mark.reset();
        else if (!mark)
            mark = now;
    }
    std::vector<std::string> candidates;
    for (const auto& [name, mark] : images) {
        if (is_candidate_name(name) && mark && older_than(*mark, age_limit_seconds, now))
            candidates.push_back(name);
    }
    if (!candidates.empty()) {
        auto fresh = read_image_reference_text(config_file, saved_themes_file, corrupt_folder);
        if (fresh.is_error()) {
            utils::warn("⚠️ Unused images were left: could not read {}", fresh.error().message());
            candidates.clear();
        }
        for (const auto& name : candidates) {
            if (fresh.value().find(name) != std::string::npos) {
                images[name].reset();
                continue;
            }
            fs::path file = image_folder / name;
            Probe found = probe(file);
            if (found.kind == Probe::Kind::Missing) {
                images.erase(name);
                continue;
            }
            if (found.kind != Probe::Kind::RegularFile)
                continue; // a folder, a link, or a file we cannot ask about: left alone
            if (auto removed = platform::remove_file(file); removed.is_ok()) {
                images.erase(name);
                deleted.push_back(file);
            } else {
                utils::warn("⚠️ Could not remove the unused image {}: {}", file.string(),
                    os_text(removed.error().code()));
            }
        }
    }
    if (images != as_read)
        save_owned_images(owned_list, images);
    return deleted;
}

void unused_image_cleanup(fs::path image_folder)
{
    std::this_thread::sleep_for(std::chrono::seconds(120));
    fs::path data = state::data_dir();
    fs::path config_file = data / "config.json";
    auto removed = remove_unused_images(image_folder, data / "owned-images.json", config_file,
        data / "saved_themes.json", config_file.parent_path(), 604'800, utils::utc_now());
    if (!removed.empty())
        utils::debug("🧹 Removed {} unused images", removed.size());
}

void spawn_unused_image_cleanup()
{
    fs::path folder = custom_images_dir();
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return;
    std::thread(unused_image_cleanup, std::move(folder)).detach();
}

} // namespace libs::themes
