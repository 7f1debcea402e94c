#include "libs/online/auto_updater.h"

#include "libs/online/http.h"
#include "utils/json/record_reader.h"
#include "utils/log.h"
#include "utils/rfc3339.h"
#include "utils/semver.h"
#include "utils/text.h"
#include "utils/version.h"

namespace libs::online {

namespace {

using namespace utils::json;

utils::Result<GitHubAsset> read_asset(const Value& value)
{
    GitHubAsset asset;
    RecordReader reader("struct GitHubAsset");
    reader.bind("name", Presence::Required, asset.name, read_string)
        .bind("browser_download_url", Presence::Required, asset.browser_download_url, read_string)
        .bind("content_type", Presence::Required, asset.content_type, read_string)
        .bind("size", Presence::Required, asset.size, read_u64);
    TRY(reader.read(value));
    return asset;
}

utils::Result<GitHubRelease> read_release(const Value& value)
{
    GitHubRelease release;
    RecordReader reader("struct GitHubRelease");
    reader.bind("tag_name", Presence::Required, release.tag_name, read_string)
        .bind("name", Presence::Required, release.name, read_string)
        .bind("body", Presence::Required, release.body, read_string)
        .bind("published_at", Presence::Required, release.published_at, read_string)
        .bind("prerelease", Presence::Required, release.prerelease, read_bool)
        .field("assets", Presence::Required, [&](const Value& v) -> utils::Result<void> {
            release.assets = TRY(read_list<GitHubAsset>(v, read_asset));
            return {};
        });
    TRY(reader.read(value));
    return release;
}

std::string repo_path()
{
    return "/" + std::string(REPO_OWNER) + "/" + std::string(REPO_NAME);
}

// The REST interface's answer: the first full release, or why not.
Outcome<UpdateInfo, UpdateError> check_release_list(const Services& services)
{
    std::string url = services.releases_api_base + "/repos" + repo_path() + "/releases";
    std::string body;
    auto response = get(url, options_for(services, RELEASE_LIST_MAX_BYTES, false), [&](std::string_view piece) {
        body.append(piece);
        return true;
    });
    using O = Response::Outcome;
    if (response.outcome == O::NoResponse || response.outcome == O::NoClient)
        return UpdateError { UpdateError::Kind::Network, response.error };
    if (response.outcome == O::Done && !response.success())
        return UpdateError { UpdateError::Kind::Network, "HTTP " + status_text(response.status) };
    if (response.outcome == O::TooLarge)
        return UpdateError { UpdateError::Kind::Parse, "error decoding response body: the answer is too large" };
    if (response.outcome != O::Done)
        return UpdateError { UpdateError::Kind::Parse, "error decoding response body: " + response.error };
    auto releases = read_release_list(body);
    if (releases.is_error())
        return UpdateError { UpdateError::Kind::Parse, "error decoding response body: " + releases.error().message() };
    for (const auto& release : *releases) {
        if (!release.prerelease)
            return update_info_from_release(utils::APP_VERSION, release, services);
    }
    return UpdateError { UpdateError::Kind::NoReleases, {} };
}

bool is_printable_header(std::string_view value)
{
    for (unsigned char c : value) {
        if (c != '\t' && (c < 0x20 || c > 0x7e))
            return false;
    }
    return true;
}

// The release pages' answer, or none when they give none.
std::optional<Outcome<UpdateInfo, UpdateError>> check_release_pages(const Services& services)
{
    using O = Response::Outcome;
    auto options = options_for(services, RELEASE_PAGE_MAX_BYTES, false);
    options.follow_redirects = false;
    std::string base = services.releases_site_base + repo_path() + "/releases/";
    // Only the redirect's address is wanted, not the page.
    auto latest = get(base + "latest", options, [](std::string_view) { return false; });
    if (latest.outcome == O::NoResponse || !latest.location || !is_printable_header(*latest.location))
        return std::nullopt;
    auto tag = tag_from_release_url(*latest.location);
    if (!tag)
        return std::nullopt;
    std::string page;
    auto assets = get(base + "expanded_assets/" + *tag, options, [&](std::string_view piece) {
        page.append(piece);
        return true;
    });
    if (!assets.success())
        return std::nullopt;
    GitHubRelease release;
    release.tag_name = *tag;
    release.name = *tag;
    release.assets = scan_release_assets_page(utils::lossy_utf8(page), *tag, services);
    return update_info_from_release(utils::APP_VERSION, release, services);
}

// Splits a path at "\" and "/"; the last part, or none when it is empty.
std::optional<std::string_view> final_component(std::string_view path)
{
    std::size_t cut = path.find_last_of("/\\");
    std::string_view name = cut == std::string_view::npos ? path : path.substr(cut + 1);
    if (name.empty() || name == "." || name == "..")
        return std::nullopt;
    return name;
}

bool is_hex_digest(std::string_view digest)
{
    if (digest.size() != 64)
        return false;
    for (char c : digest) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

// The byte length of the first Unicode white-space character at or after
// `from`, and where it starts; npos when there is none.
std::pair<std::size_t, std::size_t> find_white_space(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
        length = std::min(length, text.size() - i);
        std::string_view piece = text.substr(i, length);
        std::string_view trimmed = utils::trim(piece);
        if (trimmed.empty())
            return { i, length };
        i += length;
    }
    return { std::string_view::npos, 0 };
}

} // namespace

utils::Result<std::vector<GitHubRelease>> read_release_list(std::string_view text)
{
    Value value = TRY(parse(text));
    return read_list<GitHubRelease>(value, read_release);
}

Outcome<UpdateInfo, UpdateError> check_for_updates(const Services& services)
{
    auto listed = check_release_list(services);
    if (listed.is_ok() || listed.error().kind == UpdateError::Kind::InvalidVersion)
        return listed;
    utils::info("Release API unavailable ({}), reading the release pages instead", listed.error().display());
    if (auto from_pages = check_release_pages(services))
        return *from_pages;
    return listed;
}

Outcome<UpdateInfo, UpdateError> check_for_updates()
{
    return check_for_updates(Services::from_build());
}

Outcome<UpdateInfo, UpdateError> update_info_from_release(std::string_view running_version,
    const GitHubRelease& release, const Services& services)
{
    utils::info("Latest release: {} ({}), published at {}", release.tag_name, release.name, release.published_at);
    auto running = utils::parse(running_version);
    if (running.is_error())
        return UpdateError { UpdateError::Kind::InvalidVersion, running.error().message() };
    std::string_view tag = release.tag_name;
    while (tag.starts_with('v'))
        tag.remove_prefix(1);
    auto offered = utils::parse(tag);
    if (offered.is_error())
        return UpdateError { UpdateError::Kind::InvalidVersion, offered.error().message() };

    UpdateInfo info;
    info.current_version = std::string(running_version);
    info.latest_version = utils::to_string(*offered);
    info.update_available = utils::compare(*offered, *running) > 0;
    for (const auto& asset : release.assets) {
        if (is_installer_asset(asset.name, services.copy_kind)) {
            info.download_url = asset.browser_download_url;
            break;
        }
    }
    if (auto published = utils::parse_rfc3339(release.published_at); published.is_ok())
        info.published_at = *published;
    info.release_url = release_page_url(services, info.latest_version);
    info.is_prerelease = release.prerelease;
    return info;
}

std::optional<std::string> tag_from_release_url(std::string_view url)
{
    constexpr std::string_view MARK = "/releases/tag/";
    std::size_t at = url.find(MARK);
    if (at == std::string_view::npos)
        return std::nullopt;
    std::string_view tag = url.substr(at + MARK.size());
    tag = tag.substr(0, tag.find_first_of("/?#"));
    if (tag.empty())
        return std::nullopt;
    return std::string(tag);
}

std::vector<GitHubAsset> scan_release_assets_page(std::string_view page, std::string_view tag, const Services& services)
{
    std::string prefix = repo_path() + "/releases/download/" + std::string(tag) + "/";
    std::vector<GitHubAsset> assets;
    constexpr std::string_view HREF = "href=\"";
    std::size_t at = page.find(HREF);
    while (at != std::string_view::npos) {
        std::size_t start = at + HREF.size();
        std::size_t next = page.find(HREF, start);
        std::string_view piece = page.substr(start,
            next == std::string_view::npos ? std::string_view::npos : next - start);
        std::string_view link = piece.substr(0, piece.find('"'));
        at = next;
        if (!link.starts_with(prefix))
            continue;
        std::string_view file = link.substr(prefix.size());
        if (file.empty() || file.find('/') != std::string_view::npos)
            continue;
        bool seen = false;
        for (const auto& asset : assets)
            seen = seen || asset.name == file;
        if (seen)
            continue;
        assets.push_back({ std::string(file), services.releases_site_base + std::string(link), "", 0 });
    }
    return assets;
}

std::optional<std::string> find_checksum_in_sums(std::string_view sums, std::string_view file_path)
{
    if (!utils::is_valid_utf8(file_path))
        return std::nullopt;
    auto target_name = final_component(file_path);
    if (!target_name)
        return std::nullopt;
    std::string target = utils::to_lower(*target_name);

    std::size_t start = 0;
    while (start <= sums.size()) {
        std::size_t end = sums.find('\n', start);
        std::string_view line = sums.substr(start,
            end == std::string_view::npos ? std::string_view::npos : end - start);
        start = end == std::string_view::npos ? sums.size() + 1 : end + 1;
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        line = utils::trim(line);
        if (line.empty() || line.front() == '#')
            continue;
        auto [space, space_length] = find_white_space(line);
        if (space == std::string_view::npos)
            return std::nullopt;
        std::string_view digest = line.substr(0, space);
        std::string_view file = utils::trim(line.substr(space + space_length));
        while (file.starts_with('*'))
            file.remove_prefix(1);
        file = utils::trim(file);
        if (!is_hex_digest(digest))
            continue;
        auto name = final_component(file);
        if (!name)
            continue;
        if (utils::to_lower(*name) == target)
            return utils::to_lower(digest);
    }
    return std::nullopt;
}

} // namespace libs::online
