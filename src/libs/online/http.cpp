#include "libs/online/http.h"

#include "libs/online/http_module/http_module.h"
#include "libs/online/services.h"
#include "platform/module.h"

#include <fmt/format.h>

namespace libs::online {

namespace {

Response perform(const std::string& url, const Options& options, const BodySink* sink,
    const std::string_view* post_body)
{
    if (!is_allowed_url(url)) {
        Response refused;
        refused.error = fmt::format("refusing the address {}: only https is allowed", url);
        return refused;
    }
    auto module = platform::module_table<libs::online::http_module::Functions>(libs::online::http_module::MODULE_FILE,
        libs::online::http_module::ENTRY);
    if (module.is_error()) {
        Response none;
        none.outcome = Response::Outcome::NoClient;
        none.error = "the HTTP module is missing: " + module.error().message();
        return none;
    }
    Options checked = options;
    checked.loopback_http = LOOPBACK_HTTP_ALLOWED;
    return module.value()->perform(url, checked, sink, post_body);
}

} // namespace

Options options_for(const Services& services, std::uint64_t max_bytes, bool download)
{
    Options options;
    options.user_agent = user_agent();
    options.connect_timeout = services.timeouts.connect;
    options.total_timeout = download ? services.timeouts.download : services.timeouts.request;
    options.stall_timeout = services.timeouts.stall;
    options.max_body_bytes = max_bytes;
    options.ca_file = services.ca_file;
    return options;
}

Response get(const std::string& url, const Options& options, const BodySink& sink)
{
    return perform(url, options, &sink, nullptr);
}

Response post(const std::string& url, std::string_view body, const Options& options)
{
    return perform(url, options, nullptr, &body);
}

std::string status_text(long status)
{
    std::string_view reason;
    switch (status) {
    case 100:
        reason = "Continue";
        break;
    case 101:
        reason = "Switching Protocols";
        break;
    case 102:
        reason = "Processing";
        break;
    case 200:
        reason = "OK";
        break;
    case 201:
        reason = "Created";
        break;
    case 202:
        reason = "Accepted";
        break;
    case 203:
        reason = "Non Authoritative Information";
        break;
    case 204:
        reason = "No Content";
        break;
    case 205:
        reason = "Reset Content";
        break;
    case 206:
        reason = "Partial Content";
        break;
    case 207:
        reason = "Multi-Status";
        break;
    case 208:
        reason = "Already Reported";
        break;
    case 226:
        reason = "IM Used";
        break;
    case 300:
        reason = "Multiple Choices";
        break;
    case 301:
        reason = "Moved Permanently";
        break;
    case 302:
        reason = "Found";
        break;
    case 303:
        reason = "See Other";
        break;
    case 304:
        reason = "Not Modified";
        break;
    case 305:
        reason = "Use Proxy";
        break;
    case 307:
        reason = "Temporary Redirect";
        break;
    case 308:
        reason = "Permanent Redirect";
        break;
    case 400:
        reason = "Bad Request";
        break;
    case 401:
        reason = "Unauthorized";
        break;
    case 402:
        reason = "Payment Required";
        break;
    case 403:
        reason = "Forbidden";
        break;
    case 404:
        reason = "Not Found";
        break;
    case 405:
        reason = "Method Not Allowed";
        break;
    case 406:
        reason = "Not Acceptable";
        break;
    case 407:
        reason = "Proxy Authentication Required";
        break;
    case 408:
        reason = "Request Timeout";
        break;
    case 409:
        reason = "Conflict";
        break;
    case 410:
        reason = "Gone";
        break;
    case 411:
        reason = "Length Required";
        break;
    case 412:
        reason = "Precondition Failed";
        break;
    case 413:
        reason = "Payload Too Large";
        break;
    case 414:
        reason = "URI Too Long";
        break;
    case 415:
        reason = "Unsupported Media Type";
        break;
    case 416:
        reason = "Range Not Satisfiable";
        break;
    case 417:
        reason = "Expectation Failed";
        break;
    case 418:
        reason = "I'm a teapot";
        break;
    case 421:
        reason = "Misdirected Request";
        break;
    case 422:
        reason = "Unprocessable Entity";
        break;
    case 423:
        reason = "Locked";
        break;
    case 424:
        reason = "Failed Dependency";
        break;
    case 426:
        reason = "Upgrade Required";
        break;
    case 428:
        reason = "Precondition Required";
        break;
    case 429:
        reason = "Too Many Requests";
        break;
    case 431:
        reason = "Request Header Fields Too Large";
        break;
    case 451:
        reason = "Unavailable For Legal Reasons";
        break;
    case 500:
        reason = "Internal Server Error";
        break;
    case 501:
        reason = "Not Implemented";
        break;
    case 502:
        reason = "Bad Gateway";
        break;
    case 503:
        reason = "Service Unavailable";
        break;
    case 504:
        reason = "Gateway Timeout";
        break;
    case 505:
        reason = "HTTP Version Not Supported";
        break;
    case 506:
        reason = "Variant Also Negotiates";
        break;
    case 507:
        reason = "Insufficient Storage";
        break;
    case 508:
        reason = "Loop Detected";
        break;
    case 510:
        reason = "Not Extended";
        break;
    case 511:
        reason = "Network Authentication Required";
        break;
    default:
        reason = "<unknown status code>";
        break;
    }
    return fmt::format("{} {}", status, reason);
}

} // namespace libs::online
