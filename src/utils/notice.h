#pragma once
// The queue of messages for the user: any thread pushes a Notice, the
// interface task takes what is queued on every pass and shows it as toasts.
// At most the three newest are kept between two takes. Pushing never waits
// for the interface and never fails; a take with nothing new costs one atomic
// exchange and no lock.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace utils {

enum class NoticeKind : uint8_t {
    Success = 0,
    Error = 1,
};

struct ShowFile {
    std::filesystem::path path;
    bool operator==(const ShowFile&) const = default;
};
struct Undo {
    bool operator==(const Undo&) const = default;
};
// One button offered with the message: "Show file" or "Undo".
using NoticeAction = std::variant<ShowFile, Undo>;

struct Notice {
    std::string message;
    std::optional<NoticeAction> action;
    std::uint64_t id = 0;
    NoticeKind kind = NoticeKind::Success;
};

inline constexpr std::size_t MAX_QUEUED = 3;

// Each gives the id of the notice it pushed.
std::uint64_t push_notice(NoticeKind kind, std::string_view message, std::optional<NoticeAction> action = std::nullopt);
std::uint64_t push_notice_owned(NoticeKind kind, std::string message,
    std::optional<NoticeAction> action = std::nullopt);
// Every queued notice, oldest first; empty at once when nothing was pushed
// since the previous take.
std::vector<Notice> take_notices();

// Takes back a notice that no longer holds (what it reported was put
// right): one still queued is dropped; one already taken is listed for the
// next take_withdrawn_notices, so the interface can remove it. At most the
// MAX_WITHDRAWN newest ids wait between two takes.
inline constexpr std::size_t MAX_WITHDRAWN = 64;
void withdraw_notice(std::uint64_t id);
// The ids of taken notices withdrawn since the previous take, oldest first;
// empty at once when none was.
std::vector<std::uint64_t> take_withdrawn_notices();

} // namespace utils
