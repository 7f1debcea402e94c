#include "libs/shell/navigation.h"

#include "libs/online/services.h"
#include "libs/shell/links.h"
#include "libs/shell/resources.h"

#include <algorithm>

namespace libs::shell {

using platform::NavigationVerdict;

bool is_page_address(std::string_view uri)
{
    auto origin = ORIGIN;
    return uri.size() > origin.size() && uri.substr(0, origin.size()) == origin && uri[origin.size()] == '/';
}

bool may_open_externally(std::string_view uri, std::optional<std::string_view> editor_host)
{
    auto host = libs::online::https_host(uri);
    if (!host)
        return false;
    // No user info, no port, no odd bytes: the host must be one we name.
    if (host->find_first_of("@:\\%") != std::string_view::npos)
        return false;
    if (std::any_of(uri.begin(), uri.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f; }))
        return false;
    if (editor_host && *host == *editor_host)
        return true;
    return std::find(EXTERNAL_HOSTS.begin(), EXTERNAL_HOSTS.end(), *host) != EXTERNAL_HOSTS.end();
}

bool may_open_externally(std::string_view uri)
{
    auto editor = libs::online::Services::from_build().pack_editor_base;
    return may_open_externally(uri, editor ? libs::online::https_host(*editor) : std::nullopt);
}

NavigationVerdict decide(std::string_view uri, bool user_gesture, bool new_window,
    const std::function<void(std::string_view)>& open_external)
{
    if (!new_window && is_page_address(uri))
        return NavigationVerdict::Allow;
    if (user_gesture && may_open_externally(uri) && open_external)
        open_external(uri);
    return NavigationVerdict::Block;
}

} // namespace libs::shell
