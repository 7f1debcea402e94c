#include "utils/text.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace utils::text {

namespace {

void append_utf8(std::string& out, UChar32 c)
{
    uint8_t buffer[4];
    int32_t length = 0;
    [[maybe_unused]] UBool error = false;
    U8_APPEND(buffer, length, 4, c, error);
    out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
}

bool is_control(UChar32 c)
{
    return c <= 0x1F || (c >= 0x7F && c <= 0x9F);
}

std::string strip(std::string_view text, std::size_t max_chars)
{
    std::string out;
    out.reserve(text.size());
    std::size_t kept = 0;
    if (max_chars == 0)
        return out;
    for_each_char(text, [&](UChar32 c, std::size_t begin, std::size_t end, bool) {
        if (is_control(c))
            return true;
        out.append(text.substr(begin, end - begin));
        return ++kept < max_chars;
    });
    return out;
}

} // namespace

std::string strip_control_chars(std::string_view text)
{
    return strip(text, std::string_view::npos);
}

std::string strip_control_chars_capped(std::string_view text, std::size_t max_chars)
{
    return strip(text, max_chars);
}

std::string truncate_chars(std::string_view text, std::size_t max_chars)
{
    std::size_t count = 0;
    std::size_t cut = 0;
    if (max_chars == 0)
        return {};
    for_each_char(text, [&](UChar32, std::size_t, std::size_t end, bool) {
        cut = end;
        return ++count < max_chars;
    });
    return std::string(text.substr(0, cut));
}

std::string lossy_utf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for_each_char(bytes, [&](UChar32 c, std::size_t begin, std::size_t end, bool invalid) {
        if (invalid)
            append_utf8(out, 0xFFFD);
        else
            out.append(bytes.substr(begin, end - begin));
        return true;
    });
    return out;
}

bool is_valid_utf8(std::string_view bytes)
{
    bool valid = true;
    for_each_char(bytes, [&](UChar32, std::size_t, std::size_t, bool invalid) {
        valid = !invalid;
        return valid;
    });
    return valid;
}

bool is_white_space(char32_t c)
{
    return u_isUWhiteSpace(static_cast<UChar32>(c));
}

bool is_alphanumeric(char32_t c)
{
    auto code = static_cast<UChar32>(c);
    if (u_isUAlphabetic(code))
        return true;
    auto type = u_charType(code);
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

std::string_view trim(std::string_view text)
{
    std::size_t first = text.size();
    std::size_t last = 0;
    for_each_char(text, [&](UChar32 c, std::size_t begin, std::size_t end, bool) {
        if (!u_isUWhiteSpace(c)) {
            if (first == text.size())
                first = begin;
            last = end;
        }
        return true;
    });
    if (first == text.size())
        return text.substr(0, 0);
    return text.substr(first, last - first);
}

char32_t to_lower(char32_t c)
{
    return static_cast<char32_t>(u_tolower(static_cast<UChar32>(c)));
}

std::string to_lower(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for_each_char(text, [&](UChar32 c, std::size_t, std::size_t, bool) {
        append_utf8(out, u_tolower(c));
        return true;
    });
    return out;
}

} // namespace utils::text
