// The HTTP transport over libcurl (OpenSSL): the one file that touches
// libcurl, built as the private module libclackwave-http.so.
#include "libs/online/http_module/http_module.h"
#include "libs/online/services.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace libs::online::http_module {

namespace {

void global_init()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
    const Options* options = nullptr;
    const BodySink* sink = nullptr;
    CURL* curl = nullptr;
    std::uint64_t received = 0;
    bool too_large = false;
    bool stopped = false;
    bool status_only = false; // a non-2xx answer: its body is not wanted
    bool body_started = false;
    std::optional<std::string> location;
};

long response_code(CURL* curl)
{
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

size_t on_body(char* data, size_t size, size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    std::size_t length = size * count;
    if (!transfer.body_started) {
        transfer.body_started = true;
        long status = response_code(transfer.curl);
        if (status < 200 || status > 299) {
            transfer.status_only = true;
            return 0;
        }
    }
    transfer.received += length;
    if (transfer.received > transfer.options->max_body_bytes) {
        transfer.too_large = true;
        return 0;
    }
    if (!transfer.sink || !*transfer.sink)
        return length;
    if (!(*transfer.sink)(std::string_view(data, length))) {
        transfer.stopped = true;
        return 0;
    }
    return length;
}

size_t on_header(char* data, size_t size, size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    std::string_view line(data, size * count);
    // A new status line starts the headers of the next response.
    if (line.starts_with("HTTP/")) {
        transfer.location.reset();
        return line.size();
    }
    if (ascii_istarts_with(line, "location:")) {
        std::string_view value = line.substr(9);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
            value.remove_prefix(1);
        while (!value.empty() && (value.back() == '\n' || value.back() == '\r'))
            value.remove_suffix(1);
        transfer.location = std::string(value);
    }
    return line.size();
}

struct CurlFree {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct SlistFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

} // namespace

Response perform(const std::string& url, const Options& options, const BodySink* sink,
    const std::string_view* post_body)
{
    Response response;
    global_init();
    std::unique_ptr<CURL, CurlFree> curl(curl_easy_init());
    if (!curl) {
        response.outcome = Response::Outcome::NoClient;
        response.error = "the HTTP client could not be created";
        return response;
    }
    CURL* handle = curl.get();
    char error_buffer[CURL_ERROR_SIZE] = {};
    Transfer transfer;
    transfer.options = &options;
    transfer.sink = sink;
    transfer.curl = handle;

    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, options.loopback_http ? "http,https" : "https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, options.follow_redirects ? 1L : 0L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.ca_file.empty())
        curl_easy_setopt(handle, CURLOPT_CAINFO, options.ca_file.c_str());
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, long(options.connect_timeout.count()));
    if (options.total_timeout.count() > 0)
        curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, long(options.total_timeout.count()));
    if (options.stall_timeout.count() > 0) {
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, std::max(1L, long(options.stall_timeout.count() / 1000)));
    }
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(options.max_body_bytes));
    curl_easy_setopt(handle, CURLOPT_USERAGENT, options.user_agent.c_str());
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error_buffer);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer);

    std::unique_ptr<curl_slist, SlistFree> headers;
    if (post_body) {
        curl_easy_setopt(handle, CURLOPT_POST, 1L);
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, post_body->data());
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(post_body->size()));
        std::string content_type = "Content-Type: " + options.content_type;
        headers.reset(curl_slist_append(nullptr, content_type.c_str()));
        curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    }

    CURLcode code = curl_easy_perform(handle);
    response.status = response_code(handle);
    response.location = transfer.location;
    if (code == CURLE_OK) {
        response.outcome = Response::Outcome::Done;
        return response;
    }
    response.error = error_buffer[0] ? std::string(error_buffer) : std::string(curl_easy_strerror(code));
    bool answered = response.status != 0 && (response.status < 200 || response.status > 299);
    if (transfer.status_only || (answered && code == CURLE_FILESIZE_EXCEEDED)) {
        response.outcome = Response::Outcome::Done;
        response.error.clear();
        return response;
    }
    bool redirect = options.follow_redirects && response.status >= 300 && response.status <= 399;
    if (transfer.too_large || code == CURLE_FILESIZE_EXCEEDED)
        response.outcome = Response::Outcome::TooLarge;
    else if (transfer.stopped)
        response.outcome = Response::Outcome::Stopped;
    else if (response.status != 0 && !redirect)
        response.outcome = Response::Outcome::Interrupted;
    else
        response.outcome = Response::Outcome::NoResponse; // a refused redirect included
    return response;
}

} // namespace libs::online::http_module

extern "C" __attribute__((visibility("default"))) const libs::online::http_module::Functions* clackwave_http_module()
{
    static const libs::online::http_module::Functions functions { &libs::online::http_module::perform };
    return &functions;
}
