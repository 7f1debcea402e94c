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

namespace utils::notice {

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

void push_notice(NoticeKind kind, std::string_view message, std::optional<NoticeAction> action = std::nullopt);
void push_notice_owned(NoticeKind kind, std::string message, std::optional<NoticeAction> action = std::nullopt);
// Every queued notice, oldest first; empty at once when nothing was pushed
// since the previous take.
std::vector<Notice> take_notices();

} // namespace utils::notice
