#include "platform/single_instance_lock.h"

#include "platform/folders.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace platform::single_instance_lock {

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
    if (::listen(fd.get(), 16) != 0)
        return utils::Error::from_errno("listen");
    return WakeupListener(std::move(fd));
}

utils::Result<void> WakeupListener::wait()
{
    for (;;) {
        Fd client(::accept4(m_fd.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!client) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return utils::Error::from_errno("accept");
        }
        if (same_user(client.get()))
            break;
    }
    // Connections that arrived meanwhile are one and the same wake-up.
    for (;;) {
        pollfd ready { m_fd.get(), POLLIN, 0 };
        if (::poll(&ready, 1, 0) <= 0 || !(ready.revents & POLLIN))
            break;
        Fd client(::accept4(m_fd.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (!client)
            break;
    }
    return utils::ok();
}

bool signal(std::string_view name)
{
    auto address = socket_address(name);
    if (address.is_error())
        return false;
    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd)
        return false;
    int result = ::connect(fd.get(), reinterpret_cast<sockaddr*>(&address.value()), sizeof(sockaddr_un));
    // A full backlog means wake-ups are already waiting; this one joins them.
    return result == 0 || errno == EAGAIN;
}

} // namespace platform::single_instance_lock
