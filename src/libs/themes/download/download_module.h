#pragma once
// libcurl and its TLS stack live in a private module opened by the first
// image a theme export downloads; no mode maps it otherwise.

#include <cstddef>
#include <string>

namespace utils::theme_share::download_module {

inline constexpr char MODULE_FILE[] = "libclackwave-download.so";
inline constexpr char ENTRY[] = "clackwave_download_module";

enum class Outcome : int { Done, TooLarge, Failed, NoClient };

struct Functions {
    // A GET over https only (redirects too), at most `cap` bytes of body;
    // Done only for a 2xx answer.
    Outcome (*get)(const char* url, const char* agent, std::size_t cap, std::string& body);
};

} // namespace utils::theme_share::download_module

extern "C" const utils::theme_share::download_module::Functions* clackwave_download_module();
