#pragma once
// Theme files dragged onto the window from another program. The window
// module hands over the drag's text/uri-list; the page only hears what the
// drag does ("over" when it carries a theme file, "leave", "drop") and keeps
// its overlay from that, so no path reaches it. A drop puts the first theme
// file on the theme-file queue, the way a theme file named on the command
// line goes.
//
// Interface thread.

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

namespace libs::shell {

// The first theme file among the local files of a text/uri-list, in the
// list's order. Only "file:" URIs on this machine count; comment lines,
// other schemes and other files are passed over.
std::optional<std::filesystem::path> first_theme_file(std::string_view uri_list);

enum class Phase { Over, Leave, Drop };
std::string_view phase_name(Phase phase);

class ThemeDrop {
public:
    using Tell = std::function<void(Phase)>;
    using Queue = std::function<void(std::filesystem::path)>;

    ThemeDrop(Tell tell, Queue queue) : m_tell(std::move(tell)), m_queue(std::move(queue)) {}

    // A drag came over the window; true when it carries a theme file.
    bool offered(std::string_view uri_list);
    void left();
    // The page hides its overlay before the file is handed on.
    bool dropped(std::string_view uri_list);

private:
    Tell m_tell;
    Queue m_queue;
};

} // namespace libs::shell
