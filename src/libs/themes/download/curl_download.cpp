#include "libs/themes/download/download_module.h"

#include <curl/curl.h>

#include <memory>

namespace utils::theme_share::download_module {

namespace {

struct Download {
    std::string* body;
    std::size_t cap;
    bool too_large = false;
};

size_t collect(char* data, size_t size, size_t count, void* user)
{
    auto* download = static_cast<Download*>(user);
    if (download->body->size() + size * count > download->cap) {
        download->too_large = true;
        return 0;
    }
    download->body->append(data, size * count);
    return size * count;
}

Outcome get(const char* url, const char* agent, std::size_t cap, std::string& body)
{
    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl)
        return Outcome::NoClient;
    Download download { &body, cap };
    curl_easy_setopt(curl.get(), CURLOPT_URL, url);
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl.get(), CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, 15L);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, 30L);
    curl_easy_setopt(curl.get(), CURLOPT_USERAGENT, agent);
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &download);
    CURLcode code = curl_easy_perform(curl.get());
    if (download.too_large)
        return Outcome::TooLarge;
    long status = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    if (code != CURLE_OK || status < 200 || status > 299)
        return Outcome::Failed;
    return Outcome::Done;
}

} // namespace

} // namespace utils::theme_share::download_module

extern "C" __attribute__((visibility("default"))) const utils::theme_share::download_module::Functions*
clackwave_download_module()
{
    using namespace utils::theme_share::download_module;
    static constexpr Functions functions { &get };
    return &functions;
}
