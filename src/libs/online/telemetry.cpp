#include "libs/online/telemetry.h"

#include "libs/online/http.h"
#include "platform/folders.h"
#include "platform/os_info.h"
#include "platform/process.h"
#include "utils/json/json.h"
#include "utils/log.h"
#include "utils/version.h"

#include <nlohmann/json.hpp>

#include <thread>

namespace libs::online {

std::string TelemetryPayload::to_json() const
{
    nlohmann::ordered_json body;
    body["os"] = os;
    body["osVersion"] = os_version;
    body["appVersion"] = app_version;
    body["locale"] = locale;
    body["debug"] = debug;
    return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string locale_name(std::string_view posix_locale)
{
    std::string_view name = posix_locale.substr(0, posix_locale.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX")
        return {};
    std::string out(name);
    for (char& c : out) {
        if (c == '_')
            c = '-';
    }
    return out;
}

TelemetryPayload collect_launch_payload()
{
    TelemetryPayload payload;
    payload.os = "Linux";
    payload.os_version = platform::os_info().version;
    payload.app_version = std::string(utils::APP_VERSION);
    for (const char* variable : { "LC_ALL", "LC_MESSAGES", "LANG" }) {
        if (auto value = platform::env(variable); value && !value->empty()) {
            payload.locale = locale_name(*value);
            break;
        }
    }
    return payload;
}

utils::Result<long> post_launch_ping(const Services& services, const std::string& url, const TelemetryPayload& payload)
{
    Options options;
    options.user_agent = user_agent();
    options.connect_timeout = std::min(services.timeouts.connect, services.timeouts.ping);
    options.total_timeout = services.timeouts.ping;
    options.stall_timeout = std::chrono::milliseconds(0);
    options.max_body_bytes = PING_ANSWER_MAX_BYTES;
    options.ca_file = services.ca_file;
    options.content_type = "application/json";
    auto response = post(url, payload.to_json(), options);
    if (response.status == 0 || response.outcome == Response::Outcome::NoResponse)
        return utils::Error(response.error);
    return response.status;
}

void launch_ping_thread(const Services& services)
{
    if (!services.web_service_base) {
        utils::debug("📊 Telemetry skipped: {}", "the launch ping is not available in this build");
        return;
    }
    auto status = post_launch_ping(services, *services.web_service_base + "/api/app/launch", collect_launch_payload());
    if (status.is_ok())
        utils::debug("📊 Telemetry launch -> HTTP {}", *status);
    else
        utils::debug("📊 Telemetry skipped: {}", status.error().message());
}

void send_launch_ping(bool enable_telemetry, const Services& services)
{
    if (!enable_telemetry)
        return;
    // Nothing is sent from a build without the address, so no thread either.
    if (!services.web_service_base) {
        launch_ping_thread(services);
        return;
    }
    try {
        std::thread([services] {
            platform::name_this_thread("telemetry");
            launch_ping_thread(services);
        }).detach();
    } catch (const std::system_error&) {
        // A ping that cannot start is only lost.
    }
}

void send_launch_ping(bool enable_telemetry)
{
    send_launch_ping(enable_telemetry, Services::from_build());
}

} // namespace libs::online
