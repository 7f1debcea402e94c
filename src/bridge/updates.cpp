// updates.*: the Settings page's release check, the offer recorded by an
// earlier one, and the update button's install request.
#include "bridge/bridge.h"

#include "libs/online/update_checks.h"
#include "libs/online/update_installer.h"
#include "libs/online/update_state.h"

#include <chrono>
#include <memory>

namespace bridge::updates {

namespace online = libs::online;

namespace {

std::optional<std::uint64_t> seconds_since_1970(std::int64_t seconds)
{
    if (seconds < 0)
        return std::nullopt;
    return std::uint64_t(seconds);
}

} // namespace

void check(WindowedApp& app, const NoParams&, Done done)
{
    auto context = std::make_shared<const online::CheckContext>(online::CheckContext::process());
    auto checked_at = seconds_since_1970(context->now_seconds());
    answer_after_job<online::UpdateInfo>(
        app, std::move(done),
        [context]() -> utils::Result<online::UpdateInfo> {
            auto answer = context->check();
            if (answer.is_error())
                return utils::Error(answer.error().display());
            return answer.value();
        },
        [&app, context, checked_at](utils::Result<online::UpdateInfo> answer) -> utils::Result<Value> {
            auto info = online::settle_update_check(*context, checked_at, answer);
            // The recorded check and the offer reach the page before the reply.
            app.pump().pass();
            if (info.is_error())
                return info.release_error();
            return online::update_info_value(*info);
        },
        "The check stopped unexpectedly: {}");
}

utils::Result<Value> saved_offer(WindowedApp&, const NoParams&)
{
    auto offer = online::update_info_from_config(online::Settings::process(), online::Services::from_build());
    return offer ? online::update_info_value(*offer) : Value();
}

utils::Result<Value> install(WindowedApp& app, const VersionParams& params)
{
    // Only an offer this program holds is installed; the page names it by
    // its version and never gives an address.
    auto offer = online::held_offer(params.latest_version, online::Settings::process(), online::Services::from_build());
    if (!offer)
        return utils::Error("This update is no longer offered.");
    // Once the new copy is in place the window closes, which ends the program.
    auto context = online::InstallContext::process([&app] { app.post([&app] { app.close(); }); });
    // The download blocks: it runs on a transfer thread, and its progress
    // reaches the page as update pushes.
    app.run_transfer([context = std::move(context), offer = std::move(*offer)] {
        online::download_and_install_update(context, offer);
    });
    return Value();
}

utils::Result<Value> clear_stale_failure(WindowedApp&, const VersionParams& params)
{
    online::clear_stale_failure(params.latest_version);
    return Value();
}

} // namespace bridge::updates
