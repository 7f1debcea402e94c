#pragma once
// One running copy per executable file and user. The first launch holds the
// instance lock and listens for wake-ups; a later launch finds the lock
// taken, may hand its link over (libs::deep_link) and wakes the running copy.
// Names derive from the executable's canonical path, so copies in different
// folders run side by side. Called from main; the waiter runs on its own thread.

#include "platform/single_instance_lock.h"

#include <optional>
#include <string>
#include <string_view>

namespace libs::shell {

inline constexpr std::string_view LOCK_PREFIX = "Clackwave-SingleInstance-";
inline constexpr std::string_view EVENT_PREFIX = "Clackwave-ShowWindow-";

// SipHash-1-3 (zero keys) of the path's bytes as they are and 0xFF, in
// lower-case hex without leading zeros.
std::string name_suffix_for(std::string_view path_text);
// The suffix of the running executable's canonical path.
std::string instance_name_suffix();

struct InstanceGuard {
    bool is_first;
    std::optional<platform::InstanceLock> lock;
};

InstanceGuard acquire_single_instance();
// Wakes the running copy; silently nothing when it cannot be reached.
void signal_running_instance();
// Wakes the running copy with a launch link that travels with the wake-up,
// so each launch's link arrives once, however many come at once. Tries for
// a moment while the copy may still be starting; false when it could not be
// reached (the caller leaves the link in the hand-over file).
bool hand_link_to_running_instance(std::string_view link);
// Starts listening and the waiter thread, or warns that second launches
// will not reach this copy.
void create_show_window_event();
// The waiter's body: on every wake-up dispatches the links that came with
// it, in the order they came, then one left in the hand-over file; ends
// when waiting fails.
void wait_show_window_event(platform::WakeupListener listener);

} // namespace libs::shell
