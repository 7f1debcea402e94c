#pragma once
// The two automatic release checks of the windowed application: one after
// start-up unless a check ran within the hour, and one about once a day for
// as long as the program runs. Each records a successful check in the
// settings and replaces the offer; neither downloads anything.

#include "libs/online/auto_updater.h"
#include "libs/online/update_state.h"
#include "utils/result.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace libs::online {

inline constexpr std::int64_t STARTUP_CHECK_INTERVAL_SECONDS = 3'600;
inline constexpr std::int64_t PERIODIC_CHECK_INTERVAL_SECONDS = 86'400;

struct CheckContext {
    Settings settings;
    Services services;
    std::function<Outcome<UpdateInfo, UpdateError>()> check;
    // The system clock in whole seconds since 1970 (negative before it).
    std::function<std::int64_t()> now_seconds;

    static CheckContext process();
};

// Blocking; run it off the interface thread.
void startup_update_check(const CheckContext& context);

// One tick of the daily task: checks when the last check is a day old.
void periodic_update_pass(const CheckContext& context);

// Ticks every 86,400 s from the first, which is due at once; an overdue tick
// fires at once. `wait_until` sleeps until a steady-clock deadline and says
// whether to go on (the real one always does).
using WaitUntil = std::function<bool(std::chrono::steady_clock::time_point deadline)>;
void run_periodic_update_task(const CheckContext& context, std::chrono::steady_clock::time_point start,
    const WaitUntil& wait_until);

// The Settings page's check, once check_for_updates answered (interface
// thread; the request itself runs off it). A found release is recorded as
// checked at `checked_at` (none: the clock read before 1970) and offered
// when newer, else the offer is cleared; a failure (the updater's error
// text) records nothing, clears the offer and gives "Failed to check for
// updates: {}". Either way the refresh counter moves, so every view of the
// offer follows.
utils::Result<UpdateInfo> settle_update_check(const CheckContext& context, std::optional<std::uint64_t> checked_at,
    const utils::Result<UpdateInfo>& answer);

// Windowed start: each on a detached thread of its own.
void spawn_startup_update_check();
void spawn_startup_update_check(CheckContext context);
void spawn_periodic_update_task();

} // namespace libs::online
