#include "utils/text.h"

#include "utils/unicode_tables.h"

// The UTF-8 macros only (inline code): the tables above stand for ICU's data.
#include <unicode/utf8.h>

#include <algorithm>
#include <vector>

namespace utils {

namespace {

void append_utf8(std::string& out, UChar32 c)
{
    uint8_t buffer[4];
    int32_t length = 0;
    [[maybe_unused]] UBool error = false;
    U8_APPEND(buffer, length, 4, c, error);
    out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
}

bool in_ranges(const CodeRange* ranges, std::size_t size, char32_t c)
{
    const auto* end = ranges + size;
    const auto* after = std::upper_bound(ranges, end, c,
        [](char32_t value, const CodeRange& range) { return value < range.first; });
    return after != ranges && c <= (after - 1)->last;
}

char32_t simple_lower(char32_t c)
{
    const auto* end = LOWER + LOWER_SIZE;
    const auto* found = std::lower_bound(LOWER, end, c,
        [](const CaseMapping& mapping, char32_t value) { return mapping.from < value; });
    return found != end && found->from == c ? found->to : c;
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
    return in_ranges(WHITE_SPACE, WHITE_SPACE_SIZE, c);
}

bool is_alphanumeric(char32_t c)
{
    return in_ranges(ALPHANUMERIC, ALPHANUMERIC_SIZE, c);
}

bool is_letter(char32_t c)
{
    return in_ranges(LETTER, LETTER_SIZE, c);
}

bool is_decimal_digit(char32_t c)
{
    return in_ranges(DIGIT, DIGIT_SIZE, c);
}

std::string_view trim(std::string_view text)
{
    std::size_t first = text.size();
    std::size_t last = 0;
    for_each_char(text, [&](UChar32 c, std::size_t begin, std::size_t end, bool) {
        if (!is_white_space(char32_t(c))) {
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
    return simple_lower(c);
}

std::string to_lower(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for_each_char(text, [&](UChar32 c, std::size_t, std::size_t, bool) {
        append_utf8(out, UChar32(simple_lower(char32_t(c))));
        return true;
    });
    return out;
}

std::string to_lower_full(std::string_view text)
{
    std::vector<char32_t> chars;
    for_each_char(text, [&](UChar32 c, std::size_t, std::size_t, bool) {
        chars.push_back(char32_t(c));
        return true;
    });
    auto ignorable = [](char32_t c) { return in_ranges(CASE_IGNORABLE, CASE_IGNORABLE_SIZE, c); };
    auto cased = [](char32_t c) { return in_ranges(CASED, CASED_SIZE, c); };
    // Final_Sigma: a cased letter before (past case-ignorable ones), none after.
    auto final_sigma = [&](std::size_t at) {
        bool before = false;
        for (std::size_t i = at; i-- > 0;) {
            if (!ignorable(chars[i])) {
                before = cased(chars[i]);
                break;
            }
        }
        if (!before)
            return false;
        for (std::size_t i = at + 1; i < chars.size(); ++i)
            if (!ignorable(chars[i]))
                return !cased(chars[i]);
        return true;
    };
    std::string out;
    out.reserve(text.size());
    const auto* full_end = FULL_LOWER + FULL_LOWER_SIZE;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        char32_t const c = chars[i];
        if (c == U'\u03A3' && final_sigma(i)) {
            append_utf8(out, UChar32(U'\u03C2'));
            continue;
        }
        const auto* full = std::find_if(FULL_LOWER, full_end, [&](const auto& m) { return m.from == c; });
        if (full != full_end) {
            for (char32_t to : full->to)
                if (to)
                    append_utf8(out, UChar32(to));
            continue;
        }
        append_utf8(out, UChar32(simple_lower(c)));
    }
    return out;
}

char32_t char_before(std::string_view text, std::size_t& end)
{
    auto bytes = reinterpret_cast<const uint8_t*>(text.data());
    auto index = static_cast<int32_t>(end);
    // A character is at most four bytes: find where the one ending here can begin.
    int32_t lead = index - 1;
    while (lead > 0 && index - lead < 4 && U8_IS_TRAIL(bytes[lead]))
        --lead;
    int32_t at = lead;
    UChar32 c;
    U8_NEXT(bytes, at, index, c);
    if (at != index) {
        // The last byte is a stray trail byte of its own.
        lead = index - 1;
        c = -1;
    }
    end = static_cast<std::size_t>(lead);
    return c < 0 ? U'\uFFFD' : char32_t(c);
}

} // namespace utils
