#pragma once
// The one HTTP client of the online services: GET and POST with the
// certificate and the host name verified, https only for the request and for
// every redirect (plain http only to 127.0.0.1 in a build with test hooks),
// connect and overall time-outs, a stall time-out, and a cap on every body.
// Blocking, on the caller's thread; nothing is shared between requests.
//
// The transport (libcurl, http_curl.cpp) is the private module
// libclackwave-http.so, opened by the first request (http_module.h).

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace libs::online {
struct Services;

struct Options {
    std::string user_agent;
    bool follow_redirects = true;
    std::chrono::milliseconds connect_timeout { 15'000 };
    std::chrono::milliseconds total_timeout { 30'000 };
    // Longest silence between two pieces of the body; zero: none.
    std::chrono::milliseconds stall_timeout { 30'000 };
    std::uint64_t max_body_bytes = 1 << 20;
    // Certificate authorities to trust instead of the system's (tests).
    std::string ca_file;
    // POST only.
    std::string content_type;
    // Set by get() and post(): plain http to 127.0.0.1 may be asked for.
    bool loopback_http = false;
};

// Gets each piece of a 2xx body in order; false stops the transfer.
using BodySink = std::function<bool(std::string_view piece)>;

struct Response {
    enum class Outcome {
        Done,        // a response came; its body (2xx) went to the sink whole
        NoResponse,  // no status arrived: refused address, connection, TLS, time-out
        Interrupted, // the status came, then receiving the body failed
        TooLarge,    // the body went over max_body_bytes; nothing past the cap was handed on
        Stopped,     // the sink said stop
        NoClient,    // no client could be made (its module, libcurl's handle); nothing was sent
    };
    Outcome outcome = Outcome::NoResponse;
    long status = 0;
    // The last response's own "Location" header, as sent (redirects off).
    std::optional<std::string> location;
    // The client's description of a failure.
    std::string error;

    // "Could not start the download: " and `error`, for NoClient.
    std::string start_failure() const { return "Could not start the download: " + error; }

    bool success() const { return outcome == Outcome::Done && status >= 200 && status <= 299; }
};

// The options of one request to the online services: their user agent and
// time-outs, `max_bytes` as the body's cap; a download gets the whole
// download's time limit, anything else the single request's.
Options options_for(const Services& services, std::uint64_t max_bytes, bool download);

Response get(const std::string& url, const Options& options, const BodySink& sink);
Response post(const std::string& url, std::string_view body, const Options& options);

// "403 Forbidden": the number and the standard reason phrase, or
// "<unknown status code>" in its place.
std::string status_text(long status);

} // namespace libs::online
