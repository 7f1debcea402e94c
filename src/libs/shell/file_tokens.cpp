#include "libs/shell/file_tokens.h"
#include "platform/process.h"

#include <array>
#include <map>

namespace libs::shell {

namespace {

struct Held {
    std::string token;
    std::filesystem::path path;
};
std::map<Purpose, Held> HELD;

std::string random_token()
{
    std::array<unsigned char, 16> bytes {};
    std::size_t got = 0;
    while (got < bytes.size()) {
        auto n = platform::random_some(bytes.data() + got, bytes.size() - got);
        if (n && n.value() > 0)
            got += n.value();
    }
    static constexpr char HEX[] = "0123456789abcdef";
    std::string text;
    for (unsigned char b : bytes) {
        text += HEX[b >> 4];
        text += HEX[b & 15];
    }
    return text;
}

} // namespace

std::string issue(Purpose purpose, std::filesystem::path path)
{
    Held held { random_token(), std::move(path) };
    std::string token = held.token;
    HELD[purpose] = std::move(held);
    return token;
}

std::optional<std::filesystem::path> find(Purpose purpose, std::string_view token)
{
    auto found = HELD.find(purpose);
    if (found == HELD.end() || token.empty() || found->second.token != token)
        return std::nullopt;
    return found->second.path;
}

} // namespace libs::shell
