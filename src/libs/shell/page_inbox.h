#pragma once
// What waits for the page: pack links, theme files and theme links. Nothing
// is pushed while no page is up to hear it (before the first ui.mounted, and
// from a reloaded page's ui.snapshot to its ui.mounted); once one is, each
// queue is pushed in the order it was filled. What a page received is gone
// with it. Interface thread.

#include "libs/shell/push_events.h"
#include "utils/json/json.h"

#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace libs::shell {

class PageInbox {
public:
    using Push = std::function<void(std::string_view event, const utils::json::Value& data)>;
    // The next item of one queue as its push's data, or none.
    using Next = std::function<std::optional<utils::json::Value>()>;

    void add(PushEvent event, Next next) { m_sources.emplace_back(event, std::move(next)); }
    void page_loading() { m_ready = false; }
    void page_mounted() { m_ready = true; }
    // Pushes everything that waits, while a page is up.
    void deliver(const Push& push);

private:
    std::vector<std::pair<PushEvent, Next>> m_sources;
    bool m_ready = false;
};

} // namespace libs::shell
