#pragma once
// The launch ping: once per windowed start, unless turned off, one
// anonymous message (system, its version, the app's version, the locale) to
// the product's web service, on a detached thread of its own; its outcome
// only reaches the log. A build without a web-service address sends nothing.

#include "libs/online/services.h"
#include "utils/result.h"

#include <string>
#include <string_view>

namespace libs::online {

struct TelemetryPayload {
    std::string os;         // always "Linux"
    std::string os_version; // the distribution's version; may be empty
    std::string app_version;
    std::string locale; // "en-US" from "en_US.UTF-8"; may be empty
    bool debug = false;

    // Compact JSON, keys in the order os, osVersion, appVersion, locale, debug.
    std::string to_json() const;
};

TelemetryPayload collect_launch_payload();

// The locale name from LC_ALL, LC_MESSAGES or LANG (the first set), without
// its code set and modifier and with "-" between language and region; empty
// for C and POSIX.
std::string locale_name(std::string_view posix_locale);

// The answer's status code, or the client's error text.
utils::Result<long> post_launch_ping(const Services& services, const std::string& url, const TelemetryPayload& payload);

// The thread's body: the ping, then its debug line.
void launch_ping_thread(const Services& services);

// Starts the ping thread when `enable_telemetry` is on; returns at once.
void send_launch_ping(bool enable_telemetry);
void send_launch_ping(bool enable_telemetry, const Services& services);

} // namespace libs::online
