#include "libs/shell/page_inbox.h"

namespace libs::shell {

void PageInbox::deliver(const Push& push)
{
    if (!m_ready)
        return;
    for (auto& [event, next] : m_sources)
        while (auto data = next())
            push(push_name(event), *data);
}

} // namespace libs::shell
