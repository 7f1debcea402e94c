#pragma once
// Character-level clean-up of text that comes from outside (file names,
// pasted names, link arguments) and small Unicode helpers (their tables are
// generated from ICU at build time: utils/unicode_tables.h). Texts are UTF-8;
// limits count Unicode scalar values, never bytes, and a character is never
// split. Pure functions; any thread.

#include <unicode/utf8.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace utils {

// Calls `visit(code_point, begin, end)` for each character; ill-formed
// sequences come as U+FFFD. `visit` returns false to stop.
template<typename Visit>
void for_each_char(std::string_view text, Visit visit)
{
    auto bytes = reinterpret_cast<const uint8_t*>(text.data());
    auto length = static_cast<int32_t>(text.size());
    int32_t index = 0;
    while (index < length) {
        int32_t start = index;
        UChar32 c;
        U8_NEXT(bytes, index, length, c);
        if (!visit(c < 0 ? UChar32(0xFFFD) : c, static_cast<std::size_t>(start), static_cast<std::size_t>(index),
                c < 0))
            return;
    }
}

// Removes every control character (general category Cc: U+0000-U+001F,
// U+007F-U+009F), tab and line breaks included.
std::string strip_control_chars(std::string_view text);
// The same, cut after `max_chars` kept characters.
std::string strip_control_chars_capped(std::string_view text, std::size_t max_chars);
// The first `max_chars` characters, unchanged.
std::string truncate_chars(std::string_view text, std::size_t max_chars);

// The bytes as UTF-8, each ill-formed sequence replaced by U+FFFD.
std::string lossy_utf8(std::string_view bytes);
bool is_valid_utf8(std::string_view bytes);

// Unicode White_Space, and alphabetic or numeric (Nd, Nl, No).
bool is_white_space(char32_t c);
bool is_alphanumeric(char32_t c);
// A letter (general category L) and a decimal digit (Nd).
bool is_letter(char32_t c);
bool is_decimal_digit(char32_t c);

// White space (Unicode White_Space) removed from both ends.
std::string_view trim(std::string_view text);

// Unicode simple lower-case mapping of one character, and of every character.
char32_t to_lower(char32_t c);
std::string to_lower(std::string_view text);
// The full lower-case mapping of the root locale: as the simple one, except
// that U+0130 becomes "i" and U+0307, and a final capital sigma becomes ς.
std::string to_lower_full(std::string_view text);

// The character that ends right before byte `end` (> 0), stepping `end` back
// to where it begins; ill-formed bytes are U+FFFD, in the units reading
// forward finds them.
char32_t char_before(std::string_view text, std::size_t& end);

} // namespace utils
