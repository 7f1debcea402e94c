#pragma once
// Where the online services live and how long and how much they may take.
// The base addresses are build options; a build with test hooks also takes
// the first three from CLACKWAVE_TEST_RELEASES_API_BASE,
// CLACKWAVE_TEST_RELEASES_SITE_BASE and CLACKWAVE_TEST_WEB_SERVICE_BASE.
// Plain values; any thread.

#include "libs/online/installed_copy.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace libs::online {

inline constexpr std::string_view REPO_OWNER = "quillbright";
inline constexpr std::string_view REPO_NAME = "clackwave";

// Caps on what one answer may hold.
inline constexpr std::uint64_t RELEASE_LIST_MAX_BYTES = 4u << 20;
inline constexpr std::uint64_t RELEASE_PAGE_MAX_BYTES = 4u << 20;
inline constexpr std::uint64_t CHECKSUM_LIST_MAX_BYTES = 1u << 20;
inline constexpr std::uint64_t INSTALLER_MAX_BYTES = 512u << 20;
inline constexpr std::uint64_t PING_ANSWER_MAX_BYTES = 64u << 10;

struct Timeouts {
    std::chrono::milliseconds connect { 15'000 };
    // A release check, a release page, a checksum list, a library description.
    std::chrono::milliseconds request { 30'000 };
    // Silence between two pieces of a download.
    std::chrono::milliseconds stall { 30'000 };
    // A whole download (installer, pack, theme).
    std::chrono::milliseconds download { 30 * 60'000 };
    std::chrono::milliseconds ping { 10'000 };
};

struct Services {
    std::string releases_api_base;
    std::string releases_site_base;
    // None: this build has no address for the product's web service.
    std::optional<std::string> web_service_base;
    // None: this build has no address for the online sound-pack editor, and
    // the page shows the links to it disabled.
    std::optional<std::string> pack_editor_base;
    // Certificate authorities to trust instead of the system's (tests).
    std::string ca_file;
    Timeouts timeouts;
    // The copy that asks: it picks the release asset the updater offers.
    CopyKind copy_kind = CopyKind::Portable;

    // The build's addresses (and, with test hooks, the environment's), for
    // the running copy.
    static Services from_build();
};

// "Clackwave/" and the running version.
std::string user_agent();

// "<site>/quillbright/clackwave/releases/tag/v<version>".
std::string release_page_url(const Services& services, std::string_view version);

#ifdef CLACKWAVE_TEST_HOOKS
inline constexpr bool LOOPBACK_HTTP_ALLOWED = true;
#else
inline constexpr bool LOOPBACK_HTTP_ALLOWED = false;
#endif

// The host of an https address ("https://host/..." gives "host"), or
// nothing for any other address.
std::optional<std::string_view> https_host(std::string_view url);

// True for an address this build may request: https, or (test hooks only)
// plain http to 127.0.0.1.
bool is_allowed_url(std::string_view url);

// `prefix` (lower case) at the start of `text`, ASCII letter case ignored.
inline bool ascii_istarts_with(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

// What the library and the ping say when there is no web-service address.
inline constexpr std::string_view NO_WEB_SERVICE = "The online library is not available in this build.";

} // namespace libs::online
