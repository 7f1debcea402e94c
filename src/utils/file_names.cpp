#include "utils/file_names.h"

#include "utils/text.h"

#include <unicode/utf8.h>

#include <cstdint>
#include <string>

namespace utils {

namespace {

bool is_reserved_device_name(std::string_view stem)
{
    auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; };
    std::string s;
    for (char c : stem)
        s.push_back(upper(c));
    if (s == "CON" || s == "PRN" || s == "AUX" || s == "NUL")
        return true;
    if (s.size() == 4 && (s.starts_with("COM") || s.starts_with("LPT")) && s[3] >= '1' && s[3] <= '9')
        return true;
    return false;
}

bool is_control(UChar32 c)
{
    return (c >= 0 && c <= 0x1F) || (c >= 0x7F && c <= 0x9F);
}

} // namespace

bool is_valid_folder_name(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    // Every character: valid UTF-8, no control character, none of the
    // characters that are separators or wildcards somewhere.
    const auto* bytes = reinterpret_cast<const uint8_t*>(name.data());
    int32_t length = int32_t(name.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c < 0 || is_control(c))
            return false;
        switch (c) {
        case '"':
        case '*':
        case '/':
        case ':':
        case '<':
        case '>':
        case '?':
        case '\\':
        case '|':
            return false;
        default:
            break;
        }
    }
    if (name.back() == ' ' || name.back() == '.')
        return false;
    std::string_view stem = name.substr(0, name.find('.'));
    while (!stem.empty()) {
        // Step back over one character at a time while it is white space.
        std::size_t i = stem.size();
        if (!is_white_space(char_before(stem, i)))
            break;
        stem = stem.substr(0, i);
    }
    return !is_reserved_device_name(stem);
}

bool is_unsafe_entry_path(std::string_view name)
{
    if (name.empty())
        return false;
    if (name.front() == '/' || name.front() == '\\')
        return true;
    if (name.find(':') != std::string_view::npos || name.find('\0') != std::string_view::npos)
        return true;
    size_t start = 0;
    while (start <= name.size()) {
        auto end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = name.size();
        if (name.substr(start, end - start) == "..")
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace utils
