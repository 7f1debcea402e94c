#pragma once
// Where the web view may go: only the page's own origin "app://main/"; every
// other navigation of any frame is refused. A link the user follows to one
// of the allowed https hosts is opened in the browser instead. Pure rules
// plus the opener; interface thread.

#include "platform/window_host.h"

#include <functional>
#include <optional>
#include <string_view>

namespace libs::shell {

// True for "app://main/" and everything below it.
bool is_page_address(std::string_view uri);
// True for an https address on one of the allowed hosts (no user info,
// default port): the named ones and the build's sound-pack editor.
bool may_open_externally(std::string_view uri);
// The same with the editor's host given.
bool may_open_externally(std::string_view uri, std::optional<std::string_view> editor_host);

// The verdict; `open_external` is called for an allowed link the user
// followed.
platform::NavigationVerdict decide(std::string_view uri, bool user_gesture, bool new_window,
    const std::function<void(std::string_view)>& open_external);

} // namespace libs::shell
