#pragma once
// One running copy per executable and user: an exclusive flock on a lock file
// and a Unix socket that a later launch connects to in order to wake the
// running copy, sending it a message (its launch link) on the way. Both live
// in the per-user runtime folder ($XDG_RUNTIME_DIR/clackwave, mode 0700,
// owned by us). The listener only counts connections from processes of the
// same user (SO_PEERCRED).
// Any thread; a WakeupListener is waited on by one thread.

#include "platform/file.h"
#include "utils/result.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The private per-user folder (platform::private_temp_dir).
utils::Result<std::filesystem::path> runtime_dir();

// Owns the locked file; the lock goes with the descriptor.
class InstanceLock {
public:
    explicit InstanceLock(Fd fd) : m_fd(std::move(fd)) {}

private:
    Fd m_fd;
};

enum class LockState {
    Acquired,      // we are the first
    HeldElsewhere, // another process holds it (or may not be opened by us)
    Unavailable,   // the lock could not be set up; run unguarded
};

struct LockAttempt {
    LockState state;
    std::optional<InstanceLock> lock;
};

// `name` becomes "<runtime dir>/<name>.lock".
LockAttempt try_lock(std::string_view name);

// The longest message a wake-up carries: the longest single argument Linux
// hands a program.
inline constexpr std::size_t MAX_MESSAGE = 128 * 1024;

// The running copy's end of the wake-up socket "<runtime dir>/<name>.sock".
class WakeupListener {
public:
    static utils::Result<WakeupListener> listen(std::string_view name);

    // Blocks until a process of our user connects, then takes every other
    // connection already waiting, so signals that piled up are one wake-up.
    // Gives the messages they carried, in the order they connected; one that
    // carried none, broke off or sent too much adds nothing. An error means
    // no further wake-up can be received.
    utils::Result<std::vector<std::string>> wait();

private:
    explicit WakeupListener(Fd fd) : m_fd(std::move(fd)) {}
    Fd m_fd;
};

// Connects to the running copy's socket and sends `message` (empty: a bare
// wake-up). True when the connection and the whole message were taken; false
// when nobody listens, the message is longer than MAX_MESSAGE or holds a
// NUL, or it could not be sent within a few seconds.
bool signal(std::string_view name, std::string_view message = {});

} // namespace platform
