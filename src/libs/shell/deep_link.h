#pragma once
// Launch links ("clackwave://install/kx-…", "clackwave://theme/th-…") and
// theme files given on the command line, and the `pending-deep-link` file in
// the data folder, where a second launch leaves its link when the running
// instance cannot be reached (libs::single_instance hands it over with the
// wake-up otherwise) and start-up looks for one. Any thread may call these.
//
// Dispatch hands each request to one of three queues, which wait for the
// dialog that takes them: pack identifiers, theme identifiers and theme-file
// paths. Items sent before the receiver is taken wait in the queue; in
// console mode nothing takes them.

#include "utils/channel.h"
#include "utils/result.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace libs::shell {

inline constexpr std::string_view PENDING_FILE_NAME = "pending-deep-link";
inline constexpr std::chrono::seconds PENDING_MAX_AGE { 120 };

struct Link {
    std::string text; // the whole argument, unchanged
};
struct ThemeFile {
    std::filesystem::path path; // absolute
};
using DeepLink = std::variant<std::monostate, Link, ThemeFile>;

// A library identifier: the three-byte prefix and 32 lower-case hex digits.
bool is_valid_library_id(std::string_view text, std::string_view prefix);
// True when the last component's extension is "kxtheme" in any letter case.
bool is_theme_file_path(const std::filesystem::path& path);
DeepLink parse_launch_link(std::string_view argument);

// What a valid link asks for.
enum class LinkTarget { PackInstall, ThemeLink };
struct LinkRequest {
    LinkTarget target;
    std::string identifier;
};
// The link form: scheme, "://", host "install" or "theme", identifier.
std::optional<LinkRequest> parse_link_request(std::string_view link);

void dispatch_deep_link(std::string_view text);

// Sends a theme file's path to its queue (dispatch, a file dropped on the
// window, the "Import theme" dialog).
void queue_theme_file(std::filesystem::path path);

// Each gives its queue's receiving end the first time, nothing afterwards.
std::optional<utils::Receiver<std::string>> take_pack_install_receiver();
std::optional<utils::Receiver<std::string>> take_theme_link_receiver();
std::optional<utils::Receiver<std::filesystem::path>> take_theme_file_receiver();
// The text of the "ignored" warning: control characters removed, first 120
// characters kept.
std::string ignored_link_placeholder(std::string_view text);

// In the data folder: `pending-deep-link`, replaced whole through a
// temporary file (platform::replace_file). A second launch writes it only
// when the running copy cannot be reached over its wake-up socket.
utils::Result<void> hand_over_deep_link(std::string_view link);
// The handed-over link when the file is at most 120 s old; the file is
// deleted in every case (a folder of that name stays). The file is renamed
// to a name of this taker's first, so each link is taken once.
std::optional<std::string> take_pending_deep_link();

// The same against a given data folder and clock.
utils::Result<void> hand_over_deep_link_in(const std::filesystem::path& data_dir, std::string_view link);
std::optional<std::string> take_pending_deep_link_in(const std::filesystem::path& data_dir,
    std::chrono::system_clock::time_point now);

} // namespace libs::shell
