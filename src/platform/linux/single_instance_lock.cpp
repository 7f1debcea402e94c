#include "platform/single_instance_lock.h"

#include "platform/folders.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace platform {

namespace {

utils::Result<sockaddr_un> socket_address(std::string_view name)
{
    auto dir = TRY(runtime_dir());
    std::string path = (dir / (std::string(name) + ".sock")).string();
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path))
        return utils::Error("socket path too long: " + path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

bool same_user(int fd)
{
    ucred peer {};
    socklen_t length = sizeof(peer);
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == geteuid();
}

using Clock = std::chrono::steady_clock;

// How long a launch may take to send its message once connected, and to
// connect while the running copy's queue is full.
constexpr auto MESSAGE_WAIT = std::chrono::seconds(2);
constexpr auto SEND_WAIT = std::chrono::seconds(5);

int milliseconds_until(Clock::time_point deadline)
{
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return int(std::clamp<long long>(left, 0, 60'000));
}

// The message of one connection: the bytes before its NUL. None when the
// sender closed without one, sent more than MAX_MESSAGE or took too long.
std::optional<std::string> read_message(int fd)
{
    auto const deadline = Clock::now() + MESSAGE_WAIT;
    std::string message;
    char buffer[16384];
    for (;;) {
        ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            auto* end = static_cast<const char*>(std::memchr(buffer, '\0', std::size_t(n)));
            message.append(buffer, end ? std::size_t(end - buffer) : std::size_t(n));
            if (message.size() > MAX_MESSAGE)
                return std::nullopt;
            if (end)
                return message;
            continue;
        }
        if (n == 0)
            return std::nullopt;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return std::nullopt;
        int wait = milliseconds_until(deadline);
        if (wait == 0)
            return std::nullopt;
        pollfd readable { fd, POLLIN, 0 };
        if (::poll(&readable, 1, wait) < 0 && errno != EINTR)
            return std::nullopt;
    }
}

// One accepted connection: true when it is of our user, and then its
// message, if it carried one, joins the wake-up's.
bool take_connection(int client, std::vector<std::string>& messages)
{
    if (!same_user(client))
        return false;
    if (auto message = read_message(client))
        messages.push_back(std::move(*message));
    return true;
}

} // namespace

utils::Result<std::filesystem::path> runtime_dir()
{
    return platform::private_temp_dir();
}

LockAttempt try_lock(std::string_view name)
{
    auto dir = runtime_dir();
    if (dir.is_error())
        return { LockState::Unavailable, std::nullopt };
    auto path = dir.value() / (std::string(name) + ".lock");
    auto fd = open_file(path, O_RDWR | O_CREAT | O_NOFOLLOW, 0600);
    if (fd.is_error())
        return { fd.error().code() == EACCES ? LockState::HeldElsewhere : LockState::Unavailable, std::nullopt };
    while (::flock(fd->get(), LOCK_EX | LOCK_NB) != 0) {
        int code = errno;
        if (code == EINTR)
            continue;
        return { code == EWOULDBLOCK ? LockState::HeldElsewhere : LockState::Unavailable, std::nullopt };
    }
    return { LockState::Acquired, InstanceLock(fd.release_value()) };
}

utils::Result<WakeupListener> WakeupListener::listen(std::string_view name)
{
    sockaddr_un address = TRY(socket_address(name));
    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd)
        return utils::Error::from_errno("socket");
    // Only the lock holder listens, so a socket file left here is stale.
    ::unlink(address.sun_path);
    if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
        return utils::Error::from_errno("bind");
    ::chmod(address.sun_path, 0600);
    // Launches that come while the waiter is busy queue here, each with its
    // message; the kernel caps the length at its own limit.
    if (::listen(fd.get(), SOMAXCONN) != 0)
        return utils::Error::from_errno("listen");
    return WakeupListener(std::move(fd));
}

utils::Result<std::vector<std::string>> WakeupListener::wait()
{
    std::vector<std::string> messages;
    for (;;) {
        Fd client(::accept4(m_fd.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!client) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return utils::Error::from_errno("accept");
        }
        if (take_connection(client.get(), messages))
            break;
    }
    // Connections that arrived meanwhile are one and the same wake-up, each
    // with its own message.
    for (;;) {
        pollfd ready { m_fd.get(), POLLIN, 0 };
        if (::poll(&ready, 1, 0) <= 0 || !(ready.revents & POLLIN))
            break;
        Fd client(::accept4(m_fd.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!client)
            break;
        (void)take_connection(client.get(), messages);
    }
    return messages;
}

bool signal(std::string_view name, std::string_view message)
{
    if (message.size() > MAX_MESSAGE || message.find('\0') != std::string_view::npos)
        return false;
    auto address = socket_address(name);
    if (address.is_error())
        return false;
    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd)
        return false;
    // Both the connect (while the running copy's queue is full) and the
    // sends give up after this long.
    timeval limit { std::chrono::duration_cast<std::chrono::seconds>(SEND_WAIT).count(), 0 };
    ::setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    while (::connect(fd.get(), reinterpret_cast<sockaddr*>(&address.value()), sizeof(sockaddr_un)) != 0) {
        if (errno == EISCONN)
            break; // an interrupted attempt got through
        if (errno != EINTR)
            return false;
    }
    if (message.empty())
        return true;
    std::string bytes(message);
    bytes.push_back('\0');
    std::string_view left = bytes;
    auto const deadline = Clock::now() + SEND_WAIT;
    while (!left.empty()) {
        ssize_t n = ::send(fd.get(), left.data(), left.size(), MSG_NOSIGNAL);
        if (n > 0) {
            left.remove_prefix(std::size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR && Clock::now() < deadline)
            continue;
        return false;
    }
    return true;
}

} // namespace platform
