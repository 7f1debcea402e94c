#include "utils/notice.h"
#include "utils/change_signal.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>

namespace utils {

namespace {

struct Queue {
    std::mutex mutex;
    std::deque<Notice> notices;
    std::deque<std::uint64_t> withdrawn;
};

Queue& queue()
{
    static Queue instance;
    return instance;
}

std::atomic<bool> NOTICES_CHANGED { false };
std::atomic<bool> WITHDRAWN_CHANGED { false };
std::atomic<std::uint64_t> NEXT_NOTICE_ID { 1 };

} // namespace

std::uint64_t push_notice_owned(NoticeKind kind, std::string message, std::optional<NoticeAction> action)
{
    std::uint64_t const id = NEXT_NOTICE_ID.fetch_add(1);
    Notice notice { std::move(message), std::move(action), id, kind };
    auto& shared = queue();
    {
        std::lock_guard lock(shared.mutex);
        shared.notices.push_back(std::move(notice));
        while (shared.notices.size() > MAX_QUEUED)
            shared.notices.pop_front();
    }
    NOTICES_CHANGED.store(true);
    notify();
    return id;
}

std::uint64_t push_notice(NoticeKind kind, std::string_view message, std::optional<NoticeAction> action)
{
    return push_notice_owned(kind, std::string(message), std::move(action));
}

std::vector<Notice> take_notices()
{
    if (!NOTICES_CHANGED.exchange(false))
        return {};
    auto& shared = queue();
    std::lock_guard lock(shared.mutex);
    std::vector<Notice> taken(std::make_move_iterator(shared.notices.begin()),
        std::make_move_iterator(shared.notices.end()));
    shared.notices.clear();
    return taken;
}

void withdraw_notice(std::uint64_t id)
{
    auto& shared = queue();
    {
        std::lock_guard lock(shared.mutex);
        auto queued = std::find_if(shared.notices.begin(), shared.notices.end(),
            [id](const Notice& notice) { return notice.id == id; });
        if (queued != shared.notices.end()) {
            shared.notices.erase(queued);
            return;
        }
        // Only an id that was handed out can have been taken.
        if (id == 0 || id >= NEXT_NOTICE_ID.load())
            return;
        shared.withdrawn.push_back(id);
        while (shared.withdrawn.size() > MAX_WITHDRAWN)
            shared.withdrawn.pop_front();
    }
    WITHDRAWN_CHANGED.store(true);
    notify();
}

std::vector<std::uint64_t> take_withdrawn_notices()
{
    if (!WITHDRAWN_CHANGED.exchange(false))
        return {};
    auto& shared = queue();
    std::lock_guard lock(shared.mutex);
    std::vector<std::uint64_t> taken(shared.withdrawn.begin(), shared.withdrawn.end());
    shared.withdrawn.clear();
    return taken;
}

} // namespace utils
