#include "utils/notice.h"
#include "utils/change_signal.h"

#include <atomic>
#include <deque>
#include <mutex>

namespace utils::notice {

namespace {

struct Queue {
    std::mutex mutex;
    std::deque<Notice> notices;
};

Queue& queue()
{
    static Queue instance;
    return instance;
}

std::atomic<bool> NOTICES_CHANGED { false };
std::atomic<std::uint64_t> NEXT_NOTICE_ID { 1 };

} // namespace

void push_notice_owned(NoticeKind kind, std::string message, std::optional<NoticeAction> action)
{
    Notice notice { std::move(message), std::move(action), NEXT_NOTICE_ID.fetch_add(1), kind };
    auto& shared = queue();
    {
        std::lock_guard lock(shared.mutex);
        shared.notices.push_back(std::move(notice));
        while (shared.notices.size() > MAX_QUEUED)
            shared.notices.pop_front();
    }
    NOTICES_CHANGED.store(true);
    change_signal::notify();
}

void push_notice(NoticeKind kind, std::string_view message, std::optional<NoticeAction> action)
{
    push_notice_owned(kind, std::string(message), std::move(action));
}

std::vector<Notice> take_notices()
{
    if (!NOTICES_CHANGED.exchange(false))
        return {};
    auto& shared = queue();
    std::lock_guard lock(shared.mutex);
    std::vector<Notice> taken(std::make_move_iterator(shared.notices.begin()), std::make_move_iterator(shared.notices.end()));
    shared.notices.clear();
    return taken;
}

} // namespace utils::notice
