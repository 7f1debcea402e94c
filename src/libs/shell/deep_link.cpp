#include "libs/shell/deep_link.h"

#include "platform/file.h"
#include "state/paths.h"
#include "utils/change_signal.h"
#include "utils/log.h"
#include "utils/text.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <utility>

namespace libs::shell {

namespace {

char ascii_lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool ascii_iequal(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ascii_lower(a[i]) != ascii_lower(b[i]))
            return false;
    }
    return true;
}

// White space at the start removed (the scheme test only looks past it).
std::string_view trim_start(std::string_view text)
{
    std::string_view trimmed = utils::trim(text);
    if (trimmed.empty())
        return trimmed;
    return text.substr(std::size_t(trimmed.data() - text.data()));
}

bool is_valid_scheme(std::string_view scheme)
{
    auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (scheme.empty() || !alpha(scheme[0]))
        return false;
    for (char c : scheme) {
        if (!(alpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))
            return false;
    }
    return true;
}

int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = ascii_lower(c);
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::string percent_decode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            int hi = hex_value(text[i + 1]);
            int lo = hex_value(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(char(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

// A "file:" URL to a local path: the host must be empty or "localhost";
// query and fragment are not part of the path.
std::optional<std::filesystem::path> file_url_to_path(std::string_view url)
{
    std::string_view rest = url.substr(url.find(':') + 1);
    std::string_view path;
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        std::size_t slash = rest.find_first_of("/?#");
        std::string_view host = rest.substr(0, slash);
        if (!host.empty() && !ascii_iequal(host, "localhost"))
            return std::nullopt;
        path = slash == std::string_view::npos ? std::string_view {} : rest.substr(slash);
    } else {
        path = rest;
    }
    path = path.substr(0, path.find_first_of("?#"));
    std::string decoded = percent_decode(path);
    if (decoded.empty() || decoded.find('\0') != std::string::npos)
        return std::nullopt;
    if (decoded.front() != '/')
        decoded.insert(decoded.begin(), '/');
    return std::filesystem::path(decoded);
}

std::optional<std::filesystem::path> absolute_theme_path(const std::filesystem::path& path)
{
    if (!is_theme_file_path(path))
        return std::nullopt;
    std::error_code error;
    auto absolute = std::filesystem::absolute(path, error);
    if (error)
        return std::nullopt;
    return absolute;
}

// The whole content of a regular file; nothing for anything else or on a
// read error.
std::optional<std::string> read_regular_file(const std::filesystem::path& path)
{
    auto fd = platform::open_file(path, platform::OpenMode {});
    if (fd.is_error())
        return std::nullopt;
    auto status = platform::descriptor_status(fd->get());
    if (status.is_error() || !status->is_regular())
        return std::nullopt;
    auto bytes = platform::read_all(fd->get());
    if (bytes.is_error())
        return std::nullopt;
    return bytes.release_value();
}

std::string error_text(int code)
{
    return std::strerror(code);
}

// One queue to a dialog: its sending end, and its receiving end until taken.
template<typename T>
struct LinkQueue {
    LinkQueue()
    {
        auto [sender, receiver] = utils::make_channel<T>();
        tx = std::move(sender);
        rx = std::move(receiver);
    }
    utils::Sender<T> tx;
    std::mutex lock;
    std::optional<utils::Receiver<T>> rx;

    std::optional<utils::Receiver<T>> take()
    {
        std::lock_guard guard(lock);
        return std::exchange(rx, std::nullopt);
    }
};

LinkQueue<std::string>& pack_install_queue()
{
    static LinkQueue<std::string> queue;
    return queue;
}

LinkQueue<std::string>& theme_link_queue()
{
    static LinkQueue<std::string> queue;
    return queue;
}

LinkQueue<std::filesystem::path>& theme_file_queue()
{
    static LinkQueue<std::filesystem::path> queue;
    return queue;
}

} // namespace

bool is_valid_library_id(std::string_view text, std::string_view prefix)
{
    if (text.size() != 35 || !text.starts_with(prefix) || prefix.size() != 3)
        return false;
    for (char c : text.substr(3)) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

bool is_theme_file_path(const std::filesystem::path& path)
{
    std::string extension = path.extension().string();
    if (extension.size() < 2 || !utils::is_valid_utf8(extension))
        return false;
    return ascii_iequal(std::string_view(extension).substr(1), "kxtheme");
}

DeepLink parse_launch_link(std::string_view argument)
{
    std::string_view start = trim_start(argument);
    std::size_t colon = start.find(':');
    bool as_path = colon == std::string_view::npos || colon <= 1 || !is_valid_scheme(start.substr(0, colon));
    if (!as_path) {
        std::string_view scheme = start.substr(0, colon);
        if (ascii_iequal(scheme, "clackwave"))
            return Link { std::string(argument) };
        if (!ascii_iequal(scheme, "file"))
            return std::monostate {};
        auto path = file_url_to_path(utils::trim(argument));
        if (!path)
            return std::monostate {};
        if (auto absolute = absolute_theme_path(*path))
            return ThemeFile { *absolute };
        return std::monostate {};
    }
    if (auto absolute = absolute_theme_path(std::filesystem::path(std::string(argument))))
        return ThemeFile { *absolute };
    return std::monostate {};
}

std::optional<LinkRequest> parse_link_request(std::string_view link)
{
    link = utils::trim(link);
    if (link.size() < 12 || !ascii_iequal(link.substr(0, 9), "clackwave") || link.find("://") != 9)
        return std::nullopt;
    std::string_view rest = link.substr(12);
    std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos)
        return std::nullopt;
    std::string_view host = rest.substr(0, slash);
    std::string_view identifier = rest.substr(slash + 1);
    identifier = identifier.substr(0, identifier.find_first_of("?#"));
    if (identifier.ends_with('/'))
        identifier.remove_suffix(1);
    if (host == "install" && is_valid_library_id(identifier, "kx-"))
        return LinkRequest { LinkTarget::PackInstall, std::string(identifier) };
    if (host == "theme" && is_valid_library_id(identifier, "th-"))
        return LinkRequest { LinkTarget::ThemeLink, std::string(identifier) };
    return std::nullopt;
}

std::string ignored_link_placeholder(std::string_view text)
{
    return utils::strip_control_chars_capped(text, 120);
}

void dispatch_deep_link(std::string_view text)
{
    DeepLink link = parse_launch_link(text);
    if (auto* file = std::get_if<ThemeFile>(&link)) {
        queue_theme_file(file->path);
        return;
    }
    if (auto* plain = std::get_if<Link>(&link)) {
        if (auto request = parse_link_request(plain->text)) {
            auto& queue = request->target == LinkTarget::PackInstall ? pack_install_queue() : theme_link_queue();
            queue.tx.send(std::move(request->identifier));
            // The window hands it to its page on its next pass.
            utils::notify();
            return;
        }
    }
    utils::warn("⚠️  Ignoring a link that is not a sound pack or theme link, or a theme file: {}",
        ignored_link_placeholder(text));
}

void queue_theme_file(std::filesystem::path path)
{
    theme_file_queue().tx.send(std::move(path));
    // The window hands it to its page on its next pass.
    utils::notify();
}

std::optional<utils::Receiver<std::string>> take_pack_install_receiver()
{
    return pack_install_queue().take();
}

std::optional<utils::Receiver<std::string>> take_theme_link_receiver()
{
    return theme_link_queue().take();
}

std::optional<utils::Receiver<std::filesystem::path>> take_theme_file_receiver()
{
    return theme_file_queue().take();
}

utils::Result<void> hand_over_deep_link_in(const std::filesystem::path& data_dir, std::string_view link)
{
    auto fail = [](int code) { return utils::Error("Could not hand the link over: " + error_text(code)); };
    auto written = platform::replace_file(data_dir / PENDING_FILE_NAME, link, 0600);
    if (written.is_error())
        return fail(written.error().code());
    return utils::ok();
}

std::optional<std::string> take_pending_deep_link_in(const std::filesystem::path& data_dir,
    std::chrono::system_clock::time_point now)
{
    auto path = data_dir / PENDING_FILE_NAME;
    auto entry = platform::link_status(path);
    if (entry.is_error())
        return std::nullopt;
    if (entry->is_folder()) {
        // Not a file that can be deleted; nothing to take.
        return std::nullopt;
    }
    // Claimed under a name of its own first: two takers (start-up and the
    // waiter) never both read one link, and a link handed over meanwhile
    // is not deleted unread.
    auto claimed = platform::unique_temp_path(path);
    if (platform::rename_file(path, claimed).is_error())
        return std::nullopt;
    path = claimed;

    bool fresh = false;
    if (auto info = platform::file_status(path)) {
        auto modified = std::chrono::system_clock::time_point(
            std::chrono::duration_cast<std::chrono::system_clock::duration>(
                std::chrono::seconds(info->modified_seconds) + std::chrono::nanoseconds(info->modified_nanoseconds)));
        fresh = modified <= now && now - modified <= PENDING_MAX_AGE;
    }

    std::optional<std::string> text = read_regular_file(path);
    if (text && !utils::is_valid_utf8(*text))
        text.reset();
    (void)platform::remove_file(path);

    if (!fresh)
        return std::nullopt;
    return text;
}

utils::Result<void> hand_over_deep_link(std::string_view link)
{
    return hand_over_deep_link_in(state::data_dir(), link);
}

std::optional<std::string> take_pending_deep_link()
{
    return take_pending_deep_link_in(state::data_dir(), std::chrono::system_clock::now());
}

} // namespace libs::shell
