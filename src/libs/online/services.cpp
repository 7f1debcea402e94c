#include "libs/online/services.h"

#include "utils/log.h"
#include "utils/version.h"

#include <cstdlib>

#ifndef CLACKWAVE_RELEASES_API_BASE
#define CLACKWAVE_RELEASES_API_BASE "https://api.github.com"
#endif
#ifndef CLACKWAVE_RELEASES_SITE_BASE
#define CLACKWAVE_RELEASES_SITE_BASE "https://github.com"
#endif
#ifndef CLACKWAVE_WEB_SERVICE_BASE
#define CLACKWAVE_WEB_SERVICE_BASE ""
#endif
#ifndef CLACKWAVE_PACK_EDITOR_BASE
#define CLACKWAVE_PACK_EDITOR_BASE ""
#endif

namespace libs::online {

namespace {

std::string without_trailing_slash(std::string base)
{
    while (base.ends_with('/'))
        base.pop_back();
    return base;
}

// A test build's replacement address, when set and usable.
[[maybe_unused]] std::optional<std::string> test_base(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || !*value)
        return std::nullopt;
    std::string base = without_trailing_slash(value);
    if (!is_allowed_url(base)) {
        utils::warn("⚠️ Ignoring {}: not an https or http://127.0.0.1 address", name);
        return std::nullopt;
    }
    return base;
}

} // namespace

Services Services::from_build()
{
    Services services;
    services.releases_api_base = without_trailing_slash(CLACKWAVE_RELEASES_API_BASE);
    services.releases_site_base = without_trailing_slash(CLACKWAVE_RELEASES_SITE_BASE);
    std::string web = without_trailing_slash(CLACKWAVE_WEB_SERVICE_BASE);
    if (!web.empty())
        services.web_service_base = web;
    std::string editor = without_trailing_slash(CLACKWAVE_PACK_EDITOR_BASE);
    if (!editor.empty())
        services.pack_editor_base = editor;
    services.copy_kind = running_copy_kind();
#ifdef CLACKWAVE_TEST_HOOKS
    if (auto base = test_base("CLACKWAVE_TEST_RELEASES_API_BASE"))
        services.releases_api_base = *base;
    if (auto base = test_base("CLACKWAVE_TEST_RELEASES_SITE_BASE"))
        services.releases_site_base = *base;
    if (auto base = test_base("CLACKWAVE_TEST_WEB_SERVICE_BASE"))
        services.web_service_base = *base;
#endif
    return services;
}

std::optional<std::string_view> https_host(std::string_view url)
{
    constexpr std::string_view SCHEME = "https://";
    if (!url.starts_with(SCHEME))
        return std::nullopt;
    auto rest = url.substr(SCHEME.size());
    auto host = rest.substr(0, rest.find_first_of("/?#"));
    if (host.empty())
        return std::nullopt;
    return host;
}

bool is_allowed_url(std::string_view url)
{
    if (ascii_istarts_with(url, "https://"))
        return url.size() > 8;
    if (!LOOPBACK_HTTP_ALLOWED)
        return false;
    constexpr std::string_view LOOPBACK = "http://127.0.0.1";
    if (!ascii_istarts_with(url, LOOPBACK))
        return false;
    // The host must end here: a port of digits, then a path or nothing
    // ("http://127.0.0.1:1@elsewhere" names another host).
    std::string_view rest = url.substr(LOOPBACK.size());
    if (rest.empty() || rest.front() == '/')
        return true;
    if (rest.front() != ':')
        return false;
    std::size_t digits = 1;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9')
        ++digits;
    return digits > 1 && (digits == rest.size() || rest[digits] == '/');
}

std::string user_agent()
{
    return "Clackwave/" + std::string(utils::APP_VERSION);
}

std::string release_page_url(const Services& services, std::string_view version)
{
    return services.releases_site_base + "/" + std::string(REPO_OWNER) + "/" + std::string(REPO_NAME)
        + "/releases/tag/v" + std::string(version);
}

} // namespace libs::online
