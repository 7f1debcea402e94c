#include "libs/online/library_client.h"

#include "libs/online/checksum.h"
#include "libs/online/http.h"
#include "platform/file.h"
#include "state/paths.h"
#include "state/soundpack_library/identifiers.h"
#include "state/theme_share.h"
#include "utils/json/record_reader.h"
#include "utils/sha256.h"
#include "utils/text.h"

#include <fmt/format.h>

#include <cstring>
#include <system_error>

namespace libs::online {

namespace {

using namespace utils::json;
using utils::Error;
using utils::Result;

Result<LibraryPack> read_pack(const Value& value)
{
    LibraryPack pack;
    RecordReader reader("struct LibraryPack");
    reader.bind("id", Presence::Required, pack.id, read_string)
        .bind("name", Presence::Required, pack.name, read_string)
        .bind("author", Presence::Optional, pack.author, read_optional_string)
        .bind("type", Presence::Optional, pack.type, read_optional_string)
        .bind("category", Presence::Required, pack.category, read_string)
        .bind("revision", Presence::Required, pack.revision, read_u64)
        .bind("checksum", Presence::Required, pack.checksum, read_string)
        .bind("zipSize", Presence::Required, pack.zip_size, read_u64);
    TRY(reader.read(value));
    return pack;
}

Result<LibraryTheme> read_theme(const Value& value)
{
    LibraryTheme theme;
    RecordReader reader("struct LibraryTheme");
    reader.bind("id", Presence::Required, theme.id, read_string)
        .bind("name", Presence::Required, theme.name, read_string)
        .bind("author", Presence::Optional, theme.author, read_optional_string)
        .bind("description", Presence::Optional, theme.description, read_optional_string)
        .bind("colorsLabel", Presence::Required, theme.colors_label, read_string)
        .bind("hasLogo", Presence::Required, theme.has_logo, read_bool)
        .bind("hasBackground", Presence::Required, theme.has_background, read_bool)
        .bind("size", Presence::Required, theme.size, read_u64)
        .bind("checksum", Presence::Required, theme.checksum, read_string);
    TRY(reader.read(value));
    return theme;
}

template<typename T, typename F>
Result<T> read_wrapped(std::string_view text, std::string_view key, std::string_view record, F read_inner)
{
    Value value = TRY(parse(text));
    T out;
    RecordReader reader { std::string(record) };
    reader.field(key, Presence::Required, [&](const Value& v) -> Result<void> {
        out = TRY(read_inner(v));
        return {};
    });
    TRY(reader.read(value));
    return out;
}

template<typename T, typename F>
Result<T> fetch_description(const LibraryContext& context, std::string_view path, std::string_view id,
    std::string_view kind, F read)
{
    if (!context.services.web_service_base)
        return Error(std::string(NO_WEB_SERVICE));
    std::string url = *context.services.web_service_base + std::string(path) + std::string(id);
    std::string body;
    auto response = get(url, options_for(context.services, DESCRIPTION_MAX_BYTES, false), [&](std::string_view piece) {
        body.append(piece);
        return true;
    });
    using O = Response::Outcome;
    std::string unreachable = fmt::format("Could not reach the {} library. Check your connection and try again.", kind);
    std::string unreadable = fmt::format("The {} library sent something this app cannot read.", kind);
    switch (response.outcome) {
    case O::NoClient:
        return Error(response.start_failure());
    case O::NoResponse:
    case O::Interrupted:
    case O::Stopped:
        return Error(unreachable);
    case O::TooLarge:
        return Error(unreadable);
    case O::Done:
        break;
    }
    if (response.status == 404)
        return Error(fmt::format("This {} is not in the library any more.", kind));
    if (!response.success())
        return Error(fmt::format("The {} library answered with an error ({}).", kind, status_text(response.status)));
    auto record = read(body);
    if (record.is_error())
        return Error(unreadable);
    return record;
}

std::string os_error(int code)
{
    return std::strerror(code);
}

// Why a download of a `what` ("sound pack", "theme") brought nothing usable,
// or nothing when it came whole with a success status.
std::optional<Error> download_failure(const Response& response, std::string_view what)
{
    using O = Response::Outcome;
    switch (response.outcome) {
    case O::NoClient:
        return Error(response.start_failure());
    case O::NoResponse:
        return Error(fmt::format("Could not download the {}. Check your connection and try again.", what));
    case O::TooLarge:
        return Error(fmt::format("This {} is too large to install.", what));
    case O::Interrupted:
    case O::Stopped:
        return Error("The download was interrupted. Try again.");
    case O::Done:
        break;
    }
    if (!response.success())
        return Error(fmt::format("Could not download the {} ({}).", what, status_text(response.status)));
    return std::nullopt;
}

} // namespace

Result<LibraryPack> read_pack_response(std::string_view text)
{
    return read_wrapped<LibraryPack>(text, "pack", "struct PackResponse", read_pack);
}

Result<LibraryTheme> read_theme_response(std::string_view text)
{
    return read_wrapped<LibraryTheme>(text, "theme", "struct ThemeResponse", read_theme);
}

LibraryContext LibraryContext::process()
{
    return { Services::from_build(), state::data_dir() };
}

Result<LibraryPack> fetch_pack(const LibraryContext& context, std::string_view id)
{
    return fetch_description<LibraryPack>(context, "/api/sound-packs/", id, "sound pack", read_pack_response);
}

Result<LibraryTheme> fetch_theme(const LibraryContext& context, std::string_view id)
{
    return fetch_description<LibraryTheme>(context, "/api/themes/", id, "theme", read_theme_response);
}

Result<LibraryPack> check_pack_response(std::string_view asked_id, LibraryPack pack)
{
    if (pack.id != asked_id)
        return Error("The sound pack library sent a different pack than the one asked for.");
    if (pack.kind() != "keyboard" && pack.kind() != "mouse")
        return Error(fmt::format("This app cannot install a '{}' sound pack.", pack.kind()));
    if (pack.zip_size > PACK_MAX_BYTES)
        return Error("This sound pack is too large to install.");
    return pack;
}

Result<LibraryTheme> check_theme_response(std::string_view asked_id, LibraryTheme theme)
{
    if (theme.id != asked_id)
        return Error("The theme library sent a different theme than the one asked for.");
    if (theme.size > THEME_MAX_BYTES)
        return Error("This theme is too large to install.");
    auto name = state::clean_name(theme.name, 64);
    if (!name)
        return Error("The theme library sent a theme without a name.");
    theme.name = *name;
    if (theme.author)
        theme.author = state::clean_name(*theme.author, 64);
    if (theme.description)
        theme.description = state::clean_description(*theme.description);
    theme.colors_label = state::clean_name(theme.colors_label, 64).value_or("Custom colors");
    return theme;
}

Result<std::filesystem::path> download_pack(const LibraryContext& context, const LibraryPack& pack)
{
    if (!context.services.web_service_base)
        return Error(std::string(NO_WEB_SERVICE));
    // The id becomes part of a file name: only a checked one may.
    if (!utils::is_valid_folder_name(pack.id) || pack.id.find('/') != std::string::npos)
        return Error("The sound pack library sent a different pack than the one asked for.");
    std::string url = *context.services.web_service_base + "/api/sound-packs/" + pack.id + "/download";
    auto save_error = [](int code) { return Error("Could not save the download: " + os_error(code)); };

    std::filesystem::path folder = context.data_dir / "downloads";
    std::filesystem::path file = folder / (pack.id + "-" + state::soundpack_library::random_uuid_v4() + ".zip");
    platform::Fd out;
    std::optional<Error> failure;
    platform::TempFileGuard guard;
    auto open_file = [&]() -> bool {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error) {
            failure = save_error(error.value());
            return false;
        }
        auto created = platform::create_private_file(file);
        if (created.is_error()) {
            failure = save_error(created.error().code());
            return false;
        }
        out = created.release_value();
        guard = platform::TempFileGuard(file);
        return true;
    };
    auto response = get(url, options_for(context.services, PACK_MAX_BYTES, true), [&](std::string_view piece) {
        if (!out && !open_file())
            return false;
        if (auto written = platform::write_all(out.get(), piece); written.is_error()) {
            failure = save_error(written.error().code());
            return false;
        }
        return true;
    });
    if (failure)
        return *failure;
    if (auto failed = download_failure(response, "sound pack"))
        return *failed;
    if (!out && !open_file())
        return *failure;
    if (auto closed = out.close(); closed.is_error())
        return save_error(closed.error().code());
    if (sha256_file(file, pack.checksum))
        return Error("The downloaded sound pack is damaged. Try again.");
    guard.disarm();
    return file;
}

Result<std::string> download_theme(const LibraryContext& context, const LibraryTheme& theme)
{
    if (!context.services.web_service_base)
        return Error(std::string(NO_WEB_SERVICE));
    std::string url = *context.services.web_service_base + "/api/themes/" + theme.id + "/download";
    std::string body;
    auto response = get(url, options_for(context.services, THEME_MAX_BYTES, true), [&](std::string_view piece) {
        body.append(piece);
        return true;
    });
    if (auto failed = download_failure(response, "theme"))
        return *failed;
    if (utils::sha256_hex(body) != normalized_digest(theme.checksum))
        return Error("The downloaded theme is damaged. Try again.");
    return body;
}

} // namespace libs::online
