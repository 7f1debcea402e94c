#include "libs/shell/resources.h"

#include "libs/shell/icon.h"
#include "libs/themes/starter_themes.h"

#include "platform/file.h"
#include "platform/process.h"
#include "state/path.h"
#include "state/paths.h"
#include "utils/log.h"

#include <array>
#include <vector>

namespace libs::shell {

namespace fs = std::filesystem;

const std::string_view CONTENT_SECURITY_POLICY
    = "default-src 'none'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data: https:; "
      "font-src 'self'; connect-src 'none'; media-src 'none'; object-src 'none'; frame-src 'none'; "
      "child-src 'none'; worker-src 'none'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

namespace {

// No page resource comes near this; a larger file is not served.
constexpr std::uintmax_t MAX_FILE_BYTES = 64u << 20;

Response with_guards(Response response)
{
    response.headers.push_back({ "Content-Security-Policy", std::string(CONTENT_SECURITY_POLICY) });
    response.headers.push_back({ "X-Content-Type-Options", "nosniff" });
    return response;
}

Response status_only(int status)
{
    Response response;
    response.status = status;
    return with_guards(std::move(response));
}

Response not_found()
{
    Response response;
    response.status = 404;
    response.content_type = "text/plain";
    response.body = "Not Found";
    return with_guards(std::move(response));
}

Response ok(std::string content_type, std::string body, std::string_view cache)
{
    Response response;
    response.content_type = std::move(content_type);
    response.body = std::move(body);
    response.headers.push_back({ "Cache-Control", std::string(cache) });
    return with_guards(std::move(response));
}

std::string_view bundle_type(const fs::path& file)
{
    static const std::array<std::pair<std::string_view, std::string_view>, 16> types { {
        { ".html", "text/html; charset=utf-8" },
        { ".js", "text/javascript; charset=utf-8" },
        { ".mjs", "text/javascript; charset=utf-8" },
        { ".css", "text/css; charset=utf-8" },
        { ".json", "application/json" },
        { ".svg", "image/svg+xml" },
        { ".png", "image/png" },
        { ".jpg", "image/jpeg" },
        { ".jpeg", "image/jpeg" },
        { ".gif", "image/gif" },
        { ".webp", "image/webp" },
        { ".ico", "image/x-icon" },
        { ".woff2", "font/woff2" },
        { ".woff", "font/woff" },
        { ".ttf", "font/ttf" },
        { ".txt", "text/plain; charset=utf-8" },
    } };
    auto extension = file.extension().string();
    for (auto& [ext, type] : types)
        if (extension == ext)
            return type;
    return "application/octet-stream";
}

// True when `inner` lies in `folder`, comparing whole components.
bool inside(const fs::path& inner, const fs::path& folder)
{
    auto a = inner.begin();
    for (auto b = folder.begin(); b != folder.end(); ++b, ++a) {
        if (b->empty())
            continue; // a trailing separator
        if (a == inner.end() || *a != *b)
            return false;
    }
    return true;
}

enum class Contained { Inside, Outside, Missing };

// The file's canonical path within the canonical folder; links are
// followed, so one that points out is refused before anything is read.
Contained contain(const fs::path& file, const fs::path& folder, fs::path& canonical_file)
{
    std::error_code error;
    auto canonical_folder = fs::canonical(folder, error);
    if (error)
        return Contained::Missing;
    canonical_file = fs::canonical(file, error);
    if (error)
        return Contained::Missing;
    return inside(canonical_file, canonical_folder) ? Contained::Inside : Contained::Outside;
}

// 404 for a missing file, 403 for one that resolves outside its folder.
std::optional<Response> refuse_outside(const fs::path& file, const fs::path& folder, fs::path& canonical)
{
    switch (contain(file, folder, canonical)) {
    case Contained::Missing:
        return not_found();
    case Contained::Outside:
        return status_only(403);
    case Contained::Inside:
        break;
    }
    return std::nullopt;
}

std::optional<std::string> read_regular(const fs::path& file)
{
    std::error_code error;
    if (!fs::is_regular_file(file, error) || fs::file_size(file, error) > MAX_FILE_BYTES || error)
        return std::nullopt;
    auto bytes = platform::read_file(file);
    if (bytes.is_error())
        return std::nullopt;
    return bytes.release_value();
}

struct Split {
    std::vector<std::string> segments;
    bool malformed = false;
};

// Segments of the path, each decoded; empty ones count.
Split split_path(std::string_view path)
{
    Split split;
    while (!path.empty() && path.front() == '/')
        path.remove_prefix(1);
    std::size_t start = 0;
    while (true) {
        auto end = path.find('/', start);
        auto raw = path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        auto decoded = decode_segment(raw);
        if (!decoded)
            split.malformed = true;
        split.segments.push_back(decoded.value_or(""));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return split;
}

bool unsafe_segment(std::string_view segment, bool colon_unsafe)
{
    return segment.find("..") != std::string_view::npos || segment.find('/') != std::string_view::npos
        || segment.find('\\') != std::string_view::npos
        || (colon_unsafe && segment.find(':') != std::string_view::npos);
}

Response image_response(const fs::path& file, std::string_view kind_log, bool bmp_allowed)
{
    std::error_code error;
    if (!fs::exists(file, error))
        return not_found();
    auto bytes = read_regular(file);
    if (!bytes) {
        utils::debug("❌ Failed to read {} image file {}: {}", kind_log, state::display(file), "not a readable file");
        return not_found();
    }
    auto type = sniff_image_type(*bytes);
    std::string content_type = "application/octet-stream";
    if (type && (bmp_allowed || *type != "image/bmp"))
        content_type = std::string(*type);
    return ok(std::move(content_type), std::move(*bytes), "public, max-age=3600");
}

// The pack image as the page asked for it: the file, or its cover at
// `size` px, made once and kept while the file stays as it is.
Response soundpack_image_response(const fs::path& file, std::optional<int> size, const Roots& roots)
{
    std::optional<FileStamp> stamp;
    if (size && roots.covers) {
        stamp = stamp_of(file);
        const Cover* kept = stamp ? roots.covers->find(file, *size, *stamp) : nullptr;
        if (kept)
            return ok(kept->content_type, kept->bytes, "public, max-age=3600");
    }
    auto response = image_response(file, "soundpack", false);
    if (!size || response.status != 200 || response.content_type == "application/octet-stream")
        return response;
    if (auto scaled = scale_cover(response.body, *size)) {
        response.body = std::move(*scaled);
        response.content_type = "image/png";
    }
    if (stamp)
        roots.covers->keep(file, *size, *stamp, Cover { response.content_type, response.body });
    return response;
}

Response serve_soundpack_image(const Split& split, std::optional<int> size, const Roots& roots)
{
    auto& s = split.segments;
    if (s.size() < 4)
        return not_found();
    const auto& kind = s[1];
    const auto& folder = s[2];
    const auto& file = s[3];
    if (split.malformed || kind.empty() || folder.empty() || file.empty())
        return status_only(400);
    for (auto* segment : { &kind, &folder, &file })
        if (unsafe_segment(*segment, true))
            return status_only(400);
    if (kind != "keyboard" && kind != "mouse")
        return not_found();
    fs::path pack = roots.soundpack_dir(kind + "/" + folder);
    fs::path canonical;
    // The pack folder itself may be a link: what it resolves to stays among
    // the packs of its kind, and the file inside that.
    fs::path canonical_pack;
    if (auto refused = refuse_outside(pack, pack.parent_path(), canonical_pack))
        return *refused;
    if (auto refused = refuse_outside(pack / file, canonical_pack, canonical))
        return *refused;
    return soundpack_image_response(canonical, size, roots);
}

Response serve_custom_image(const Split& split, const Roots& roots)
{
    auto& s = split.segments;
    if (s.size() < 2)
        return not_found();
    const auto& name = s[1];
    if (split.malformed || name.empty() || unsafe_segment(name, false))
        return status_only(400);
    fs::path canonical;
    if (auto refused = refuse_outside(roots.custom_images_dir / name, roots.custom_images_dir, canonical))
        return *refused;
    return image_response(canonical, "custom", true);
}

Response serve_starter_image(const Split& split, const Roots& roots)
{
    auto& s = split.segments;
    if (s.size() != 3)
        return not_found();
    if (split.malformed)
        return status_only(400);
    auto image = roots.starter_image ? roots.starter_image(s[1], s[2]) : std::nullopt;
    if (!image)
        return not_found();
    return ok(image->content_type, image->bytes, "public, max-age=3600");
}

Response serve_bundle(const Split& split, const Roots& roots)
{
    fs::path file = roots.ui_dir;
    auto segments = split.segments;
    if (segments.size() == 1 && segments[0].empty())
        segments[0] = "index.html";
    if (split.malformed)
        return status_only(400);
    for (auto& segment : segments) {
        if (segment.empty() || segment == "." || segment == ".." || unsafe_segment(segment, false)
            || segment.find('\0') != std::string::npos)
            return status_only(400);
        file /= segment;
    }
    fs::path canonical;
    // The page's own routes ("/settings") are the page, so a reload works.
    std::error_code error;
    if (segments.size() == 1 && segments[0].find('.') == std::string::npos && !fs::exists(file, error))
        file = roots.ui_dir / "index.html";
    if (auto refused = refuse_outside(file, roots.ui_dir, canonical))
        return *refused;
    auto bytes = read_regular(canonical);
    if (!bytes)
        return not_found();
    return ok(std::string(bundle_type(canonical)), std::move(*bytes), "no-cache");
}

} // namespace

std::optional<std::string> decode_segment(std::string_view segment)
{
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (std::size_t i = 0; i < segment.size(); ++i) {
        char c = segment[i];
        if (c == '%') {
            if (i + 2 >= segment.size())
                return std::nullopt;
            int high = hex(segment[i + 1]);
            int low = hex(segment[i + 2]);
            if (high < 0 || low < 0)
                return std::nullopt;
            c = static_cast<char>(high * 16 + low);
            i += 2;
        }
        if (c == '\0')
            return std::nullopt;
        out += c;
    }
    return out;
}

std::optional<std::string_view> sniff_image_type(std::string_view b)
{
    auto starts = [&](std::string_view magic) { return b.substr(0, magic.size()) == magic; };
    if (starts("\x89PNG\r\n\x1a\n"))
        return "image/png";
    if (starts("\xff\xd8\xff"))
        return "image/jpeg";
    if (starts("GIF87a") || starts("GIF89a"))
        return "image/gif";
    if (b.size() >= 12 && starts("RIFF") && b.substr(8, 4) == "WEBP")
        return "image/webp";
    if (starts("BM"))
        return "image/bmp";
    if (b.size() >= 6 && starts(std::string_view("\0\0\1\0", 4)) && (b[4] != 0 || b[5] != 0))
        return "image/x-icon";
    return std::nullopt;
}

Response serve(std::string_view uri, const Roots& roots)
{
    if (uri.substr(0, ORIGIN.size()) != ORIGIN)
        return not_found();
    auto path = uri.substr(ORIGIN.size());
    if (path.empty() || path.front() != '/')
        return not_found();
    auto before_fragment = path.substr(0, path.find('#'));
    auto mark = before_fragment.find('?');
    auto query = mark == std::string_view::npos ? std::string_view {} : before_fragment.substr(mark + 1);
    path = path.substr(0, path.find_first_of("?#"));
    auto split = split_path(path);
    const auto& first = split.segments.front();
    if (first == "soundpack-images")
        return serve_soundpack_image(split, size_asked(query), roots);
    if (first == "custom-images")
        return serve_custom_image(split, roots);
    if (first == "starter-themes")
        return serve_starter_image(split, roots);
    if (split.segments.size() == 1 && first == "icon.ico" && !roots.icon.empty())
        return ok("image/x-icon", roots.icon, "public, max-age=3600");
    return serve_bundle(split, roots);
}

Roots program_roots()
{
    Roots roots;
    auto exe = platform::executable_path();
    roots.ui_dir = exe.is_ok() ? exe.value().parent_path() / "ui" : fs::path("ui");
    roots.soundpack_dir = [](std::string_view id) { return fs::path(state::soundpack_dir(id)); };
    roots.custom_images_dir = state::custom_images_dir();
    roots.icon = std::string(icon_ico());
    // A few hundred covers at 64 px.
    roots.covers = std::make_shared<CoverCache>(16u << 20);
    roots.starter_image = [](std::string_view theme, std::string_view image) -> std::optional<StarterImage> {
        auto found = libs::themes::starter_theme_image(theme, image);
        if (!found)
            return std::nullopt;
        return StarterImage { std::string(found->bytes), std::string(found->content_type) };
    };
    return roots;
}

} // namespace libs::shell
