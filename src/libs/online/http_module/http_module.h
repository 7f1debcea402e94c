#pragma once
// libcurl and what it pulls in (OpenSSL, nghttp2, ssh, LDAP, Kerberos ...)
// live in a private module that the first request opens; console mode and
// the input worker never make one, so they never map it.

#include "libs/online/http.h"

#include <string>
#include <string_view>

namespace libs::online::http_module {

inline constexpr char MODULE_FILE[] = "libclackwave-http.so";
inline constexpr char ENTRY[] = "clackwave_http_module";

struct Functions {
    // One request whose address get() and post() have checked; `post_body`
    // null for a GET.
    libs::online::Response (*perform)(const std::string& url, const libs::online::Options& options,
        const libs::online::BodySink* sink, const std::string_view* post_body);
};

// Inside the module: the transport over libcurl.
libs::online::Response perform(const std::string& url, const libs::online::Options& options,
    const libs::online::BodySink* sink, const std::string_view* post_body);

} // namespace libs::online::http_module

extern "C" const libs::online::http_module::Functions* clackwave_http_module();
