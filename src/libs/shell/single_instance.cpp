#include "libs/shell/single_instance.h"

#include "libs/shell/deep_link.h"
#include "libs/shell/window_requests.h"
#include "utils/log.h"
#include "utils/siphash.h"

#include <fmt/format.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

namespace libs::shell {

namespace {

std::string executable_path_text()
{
    std::error_code error;
    auto canonical = std::filesystem::canonical("/proc/self/exe", error);
    if (!error)
        return canonical.string();
    auto plain = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : plain.string();
}

std::string lock_name()
{
    return std::string(LOCK_PREFIX) + instance_name_suffix();
}

std::string event_name()
{
    return std::string(EVENT_PREFIX) + instance_name_suffix();
}

} // namespace

std::string name_suffix_for(std::string_view path_text)
{
    // File names are case-sensitive here, so the path's bytes count as
    // they are: /opt/Clackwave and /opt/clackwave hold two copies.
    std::vector<std::uint8_t> bytes(path_text.begin(), path_text.end());
    bytes.push_back(0xFF);
    return fmt::format("{:x}", utils::siphash13(bytes));
}

std::string instance_name_suffix()
{
    return name_suffix_for(executable_path_text());
}

InstanceGuard acquire_single_instance()
{
    auto attempt = platform::try_lock(lock_name());
    switch (attempt.state) {
    case platform::LockState::Acquired:
        return { true, std::move(attempt.lock) };
    case platform::LockState::HeldElsewhere:
        return { false, std::nullopt };
    case platform::LockState::Unavailable:
        break;
    }
    return { true, std::nullopt };
}

void signal_running_instance()
{
    (void)platform::signal(event_name());
}

bool hand_link_to_running_instance(std::string_view link)
{
    // The lock is held, so the copy is there; until it listens (it has just
    // started, or an earlier copy's socket file is stale) connecting fails.
    constexpr auto STARTING = std::chrono::seconds(2);
    constexpr auto RETRY = std::chrono::milliseconds(20);
    auto const give_up = std::chrono::steady_clock::now() + STARTING;
    for (;;) {
        if (platform::signal(event_name(), link))
            return true;
        if (std::chrono::steady_clock::now() >= give_up)
            return false;
        std::this_thread::sleep_for(RETRY);
    }
}

void create_show_window_event()
{
    auto listener = platform::WakeupListener::listen(event_name());
    if (listener.is_error()) {
        utils::warn("⚠️ Could not create the wake-up event; a second launch will not raise the window");
        return;
    }
    try {
        std::thread(wait_show_window_event, listener.release_value()).detach();
    } catch (const std::system_error&) {
        utils::warn("failed to spawn thread");
        std::abort();
    }
}

void wait_show_window_event(platform::WakeupListener listener)
{
    for (;;) {
        auto links = listener.wait();
        if (links.is_error())
            return;
        request_window_show();
        for (const auto& link : links.value())
            dispatch_deep_link(link);
        // A launch that could not reach us left its link in the file.
        if (auto link = take_pending_deep_link())
            dispatch_deep_link(*link);
    }
}

} // namespace libs::shell
