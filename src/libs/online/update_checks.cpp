#include "libs/online/update_checks.h"

#include "state/app.h"
#include "utils/log.h"
#include "utils/version.h"

#include <thread>

namespace libs::online {

namespace {

std::int64_t system_seconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::uint64_t clamp_to_epoch(std::int64_t seconds)
{
    return seconds < 0 ? 0 : std::uint64_t(seconds);
}

std::uint64_t elapsed_since(std::uint64_t now, std::uint64_t last_check)
{
    return last_check > now ? 0 : now - last_check;
}

UpdateInfo nothing_offered()
{
    UpdateInfo info;
    info.current_version = std::string(utils::APP_VERSION);
    info.latest_version = std::string(utils::APP_VERSION);
    return info;
}

// Records a successful check taken at `checked_at`.
void record_check(const CheckContext& context, std::optional<std::uint64_t> checked_at, const UpdateInfo& info)
{
    if (info.update_available)
        context.settings.update(
            state::changes::record_update_check(checked_at, info.latest_version, info.download_url));
    else
        context.settings.update(state::changes::record_update_check(checked_at, std::nullopt, std::nullopt));
}

} // namespace

CheckContext CheckContext::process()
{
    CheckContext context;
    context.settings = Settings::process();
    context.services = Services::from_build();
    Services services = context.services;
    context.check = [services] { return check_for_updates(services); };
    context.now_seconds = system_seconds;
    return context;
}

void startup_update_check(const CheckContext& context)
{
    utils::info("🔄 Checking for updates on startup...");
    auto last_check = context.settings.current().auto_update.last_check;
    std::uint64_t now = clamp_to_epoch(context.now_seconds());

    std::optional<UpdateInfo> offer;
    bool run_check = true;
    if (!last_check) {
        utils::info("📅 First time checking for updates");
    } else {
        std::uint64_t elapsed = elapsed_since(now, *last_check);
        if (elapsed < std::uint64_t(STARTUP_CHECK_INTERVAL_SECONDS)) {
            utils::info("📅 Recently checked ({} minutes ago), skipping startup check", elapsed / 60);
            offer = update_info_from_config(context.settings, context.services);
            if (!offer)
                offer = nothing_offered();
            run_check = false;
        } else {
            utils::info("📅 Last check was {} hours ago, checking again", elapsed / 3600);
        }
    }

    if (run_check) {
        auto result = context.check();
        if (result.is_error()) {
            utils::warn("❌ Startup update check failed: {}", result.error().display());
            offer = update_info_from_config(context.settings, context.services);
            if (!offer)
                return;
        } else {
            const UpdateInfo& info = result.value();
            if (info.update_available)
                utils::info("🆕 Startup check: Update available {} -> {}", info.current_version, info.latest_version);
            else
                utils::info("✅ Startup check: No updates available");
            record_check(context, now, info);
            set_update_info(info.update_available ? std::optional<UpdateInfo>(info) : std::nullopt);
            offer = info;
        }
    }

    utils::debug("🔄 Startup update check completed");
    if (offer->update_available)
        utils::debug("🆕 Update available on startup: {}", offer->latest_version);
}

void periodic_update_pass(const CheckContext& context)
{
    if (auto last_check = context.settings.current().auto_update.last_check) {
        std::int64_t now = context.now_seconds();
        if (now < 0)
            return;
        if (elapsed_since(std::uint64_t(now), *last_check) < std::uint64_t(PERIODIC_CHECK_INTERVAL_SECONDS))
            return;
    }
    utils::info("🔄 Checking for updates...");
    auto result = context.check();
    if (result.is_error()) {
        utils::warn("❌ Failed to check for updates: {}", result.error().display());
        return;
    }
    const UpdateInfo& info = result.value();
    record_check(context, clamp_to_epoch(context.now_seconds()), info);
    if (info.update_available) {
        utils::info("🆕 Update available: {} -> {}", info.current_version, info.latest_version);
        set_update_info(info);
    } else {
        utils::info("✅ No updates available");
        set_update_info(std::nullopt);
    }
}

void run_periodic_update_task(const CheckContext& context, std::chrono::steady_clock::time_point start,
    const WaitUntil& wait_until)
{
    constexpr std::chrono::seconds PERIOD { PERIODIC_CHECK_INTERVAL_SECONDS };
    for (std::uint64_t tick = 0;; ++tick) {
        if (!wait_until(start + PERIOD * tick))
            return;
        periodic_update_pass(context);
    }
}

utils::Result<UpdateInfo> settle_update_check(const CheckContext& context, std::optional<std::uint64_t> checked_at,
    const utils::Result<UpdateInfo>& answer)
{
    if (answer.is_error()) {
        set_update_info(std::nullopt);
        state::bump_refresh_counter();
        return utils::Error("Failed to check for updates: " + answer.error().message());
    }
    const UpdateInfo& info = *answer;
    record_check(context, checked_at, info);
    set_update_info(info.update_available ? std::optional<UpdateInfo>(info) : std::nullopt);
    state::bump_refresh_counter();
    return info;
}

void spawn_startup_update_check(CheckContext context)
{
    std::thread([context = std::move(context)] { startup_update_check(context); }).detach();
}

void spawn_startup_update_check()
{
    spawn_startup_update_check(CheckContext::process());
}

void spawn_periodic_update_task()
{
    std::thread([context = CheckContext::process()] {
        run_periodic_update_task(context, std::chrono::steady_clock::now(), [](auto deadline) {
            std::this_thread::sleep_until(deadline);
            return true;
        });
    }).detach();
}

} // namespace libs::online
