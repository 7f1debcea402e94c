#include "state/theme_share.h"

#include "utils/text.h"

#include <unicode/utf8.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace state {

namespace {

// Each character as (code point, begin, end); ill-formed bytes as U+FFFD.
template<typename Visit>
void for_each_char(std::string_view text, Visit visit)
{
    utils::for_each_char(text, [&](UChar32 c, std::size_t begin, std::size_t end, bool) {
        visit(char32_t(c), begin, end);
        return true;
    });
}

bool is_control(char32_t c)
{
    return c <= 0x1F || (c >= 0x7F && c <= 0x9F);
}

char ascii_lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
}

std::string ascii_lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = ascii_lower(c);
    return out;
}

bool is_ascii_alnum(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_word_char(char c)
{
    return is_ascii_alnum(c) || c == '-' || c == '_';
}

constexpr std::array<std::string_view, 16> COLOR_FUNCTIONS = {
    "var",
    "min",
    "max",
    "rgb",
    "hsl",
    "hwb",
    "lab",
    "lch",
    "calc",
    "rgba",
    "hsla",
    "clamp",
    "oklab",
    "oklch",
    "color",
    "color-mix",
};

constexpr std::array<std::string_view, 10> ALPHA_FUNCTIONS = {
    "rgb",
    "rgba",
    "hsl",
    "hsla",
    "hwb",
    "lab",
    "lch",
    "oklab",
    "oklch",
    "color",
};

template<std::size_t N>
bool contains(const std::array<std::string_view, N>& list, std::string_view word)
{
    for (auto item : list) {
        if (item == word)
            return true;
    }
    return false;
}

// The alpha part of one colour function call is usable: blank, the word
// "alpha", or a number above zero (one trailing "%" allowed).
bool alpha_is_visible(std::string_view alpha)
{
    alpha = utils::trim(alpha);
    if (alpha.empty() || alpha == "alpha")
        return true;
    if (alpha.back() == '%')
        alpha.remove_suffix(1);
    if (alpha.empty())
        return false;
    for (char c : alpha) {
        if (!((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e'))
            return false;
    }
    std::string number(alpha);
    char* end = nullptr;
    double value = std::strtod(number.c_str(), &end);
    if (end != number.c_str() + number.size())
        return false;
    return std::isfinite(value) && value > 0;
}

// Fully transparent colour values: the keyword, #rrggbb00, #rgb0, or a
// colour function whose alpha is zero, negative or not a plain number.
bool is_fully_transparent(std::string_view value)
{
    std::string copy = ascii_lower(utils::trim(value));
    auto token_char = [](char c) { return is_ascii_alnum(c) || c == '#' || c == '-' || c == '_'; };
    for (std::size_t i = 0; i < copy.size();) {
        if (!token_char(copy[i])) {
            ++i;
            continue;
        }
        std::size_t start = i;
        while (i < copy.size() && token_char(copy[i]))
            ++i;
        std::string_view token(copy.data() + start, i - start);
        if (token == "transparent")
            return true;
        if (token.starts_with('#') && token.size() == 9 && token.ends_with("00"))
            return true;
        if (token.starts_with('#') && token.size() == 5 && token.back() == '0')
            return true;
    }
    for (std::size_t i = 0; i < copy.size(); ++i) {
        if (copy[i] != '(')
            continue;
        std::size_t start = i;
        while (start > 0 && is_word_char(copy[start - 1]))
            --start;
        if (!contains(ALPHA_FUNCTIONS, std::string_view(copy).substr(start, i - start)))
            continue;
        int depth = 0;
        std::vector<std::size_t> commas;
        std::optional<std::size_t> last_slash;
        std::size_t end = i + 1;
        for (; end < copy.size(); ++end) {
            char c = copy[end];
            if (c == '(') {
                ++depth;
            } else if (c == ')') {
                if (depth == 0)
                    break;
                --depth;
            } else if (depth == 0 && c == ',') {
                commas.push_back(end);
            } else if (depth == 0 && c == '/') {
                last_slash = end;
            }
        }
        std::optional<std::string_view> alpha;
        if (last_slash)
            alpha = std::string_view(copy).substr(*last_slash + 1, end - *last_slash - 1);
        else if (commas.size() == 3)
            alpha = std::string_view(copy).substr(commas[2] + 1, end - commas[2] - 1);
        if (alpha && !alpha_is_visible(*alpha))
            return true;
    }
    return false;
}

// A length "<plain number>px" or "<plain number>rem" (16 px each) within
// [low, high] px.
bool length_within(std::string_view value, double low, double high)
{
    double factor = 0;
    std::string_view number;
    if (value.ends_with("rem")) {
        factor = 16;
        number = value.substr(0, value.size() - 3);
    } else if (value.ends_with("px")) {
        factor = 1;
        number = value.substr(0, value.size() - 2);
    } else {
        return false;
    }
    if (!is_plain_number(number))
        return false;
    double px = std::strtod(std::string(number).c_str(), nullptr) * factor;
    return px >= low && px <= high;
}

} // namespace

std::optional<std::string> clean_name(std::string_view text, std::size_t max_chars)
{
    std::string stripped = utils::strip_control_chars(text);
    std::string joined;
    bool pending_blank = false;
    for_each_char(stripped, [&](char32_t c, std::size_t begin, std::size_t end) {
        if (utils::is_white_space(c)) {
            pending_blank = !joined.empty();
            return;
        }
        if (pending_blank)
            joined += ' ';
        pending_blank = false;
        joined.append(stripped, begin, end - begin);
    });
    std::string cut(utils::trim(utils::truncate_chars(joined, max_chars)));
    if (cut.empty())
        return std::nullopt;
    return cut;
}

std::optional<std::string> clean_description(std::string_view text)
{
    std::string spaced;
    spaced.reserve(text.size());
    for_each_char(text, [&](char32_t c, std::size_t begin, std::size_t end) {
        if (utils::is_white_space(c))
            spaced += ' ';
        else
            spaced.append(text.substr(begin, end - begin));
    });
    return clean_name(spaced, 500);
}

bool single_css_value(std::string_view text)
{
    bool single = true;
    int depth = 0;
    for_each_char(utils::trim(text), [&](char32_t c, std::size_t, std::size_t) {
        if (c == '(')
            ++depth;
        else if (c == ')')
            depth = depth > 0 ? depth - 1 : 0;
        else if (depth == 0 && (c == ',' || utils::is_white_space(c)))
            single = false;
    });
    return single;
}

std::optional<std::string> check_css_color(std::string_view text)
{
    std::string_view trimmed = utils::trim(text);
    if (trimmed.empty())
        return std::nullopt;
    std::size_t chars = 0;
    bool refused = false;
    for_each_char(trimmed, [&](char32_t c, std::size_t, std::size_t) {
        ++chars;
        if (is_control(c))
            refused = true;
        switch (c) {
        case '"':
        case '\'':
        case ';':
        case '<':
        case '>':
        case '@':
        case '[':
        case '\\':
        case ']':
        case '`':
        case '{':
        case '}':
            refused = true;
            break;
        default:
            break;
        }
    });
    if (chars > 200 || refused)
        return std::nullopt;
    if (trimmed.find("/*") != std::string_view::npos || trimmed.find("*/") != std::string_view::npos)
        return std::nullopt;
    int depth = 0;
    std::size_t word_start = 0;
    std::size_t word_end = 0; // a word ends right before this byte; 0 when none
    for (std::size_t i = 0; i < trimmed.size(); ++i) {
        char c = trimmed[i];
        if (is_word_char(c)) {
            if (word_end != i)
                word_start = i;
            word_end = i + 1;
            continue;
        }
        if (c == '(') {
            if (word_end == i && word_end > word_start) {
                std::string word = ascii_lower(trimmed.substr(word_start, word_end - word_start));
                if (!contains(COLOR_FUNCTIONS, word))
                    return std::nullopt;
            }
            ++depth;
        } else if (c == ')') {
            if (depth == 0)
                return std::nullopt;
            --depth;
        }
    }
    if (depth != 0)
        return std::nullopt;
    return std::string(trimmed);
}

utils::Result<std::string> check_theme_color(std::string_view value, std::string_view default_value)
{
    if (utils::trim(value).empty())
        return std::string(default_value);
    auto color = check_css_color(value);
    if (!color || !single_css_value(*color))
        return utils::Error(std::string(UNUSABLE_COLOR_MESSAGE));
    return *color;
}

std::string strip_css_comments(std::string_view css)
{
    std::string out;
    out.reserve(css.size());
    while (true) {
        std::size_t open = css.find("/*");
        if (open == std::string_view::npos) {
            out.append(css);
            return out;
        }
        out.append(css.substr(0, open));
        out += ' ';
        std::size_t close = css.find("*/", open + 2);
        if (close == std::string_view::npos)
            return out;
        css.remove_prefix(close + 2);
    }
}

std::optional<std::string> check_css_declaration(std::string_view declaration)
{
    std::size_t colon = declaration.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    std::string_view name = utils::trim(declaration.substr(0, colon));
    auto checked = check_css_color(declaration.substr(colon + 1));
    if (!checked)
        return std::nullopt;
    const std::string& value = *checked;
    if (value.find('!') != std::string::npos)
        return std::nullopt;
    bool accepted = false;
    if (name.starts_with("--color-")) {
        std::string_view rest = name.substr(8);
        accepted = !rest.empty();
        for (char c : rest)
            accepted = accepted && (is_ascii_alnum(c) || c == '-');
        accepted = accepted && single_css_value(value) && !is_fully_transparent(value);
    } else if (name == "color-scheme") {
        accepted = value == "dark" || value == "light";
    } else if (name == "--depth" || name == "--noise") {
        accepted = value == "0" || value == "1";
    } else if (name == "--border") {
        accepted = length_within(value, 0.5, 2);
    } else if (name == "--size-selector" || name == "--size-field") {
        accepted = length_within(value, 2, 8);
    } else if (name == "--radius-selector" || name == "--radius-field" || name == "--radius-box") {
        accepted = value == "0" || length_within(value, 0, 32);
    }
    if (!accepted)
        return std::nullopt;
    return std::string(name) + ": " + value + ";";
}

std::string tidy_css(std::string_view css)
{
    std::string stripped = strip_css_comments(css);
    std::string out;
    std::string_view rest = stripped;
    while (true) {
        std::size_t semicolon = rest.find(';');
        std::string_view piece = rest.substr(0, semicolon);
        if (auto kept = check_css_declaration(piece)) {
            if (!out.empty())
                out += '\n';
            out += *kept;
        }
        if (semicolon == std::string_view::npos)
            return out;
        rest.remove_prefix(semicolon + 1);
    }
}

std::size_t count_css_declarations(std::string_view css)
{
    std::string stripped = strip_css_comments(css);
    std::size_t count = 0;
    std::string_view rest = stripped;
    while (true) {
        std::size_t semicolon = rest.find(';');
        if (!utils::trim(rest.substr(0, semicolon)).empty())
            ++count;
        if (semicolon == std::string_view::npos)
            return count;
        rest.remove_prefix(semicolon + 1);
    }
}

std::optional<std::string_view> image_extension_of(std::string_view bytes)
{
    if (bytes.size() >= 8 && bytes.starts_with(std::string_view("\x89PNG\r\n\x1a\n", 8)))
        return "png";
    if (bytes.size() >= 3 && bytes.starts_with("\xFF\xD8\xFF"))
        return "jpg";
    if (bytes.size() >= 6 && (bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a")))
        return "gif";
    if (bytes.size() >= 12 && bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WEBP")
        return "webp";
    if (bytes.size() >= 2 && bytes.starts_with("BM"))
        return "bmp";
    return std::nullopt;
}

bool is_plain_number(std::string_view text)
{
    if (text.empty() || text.back() == '.')
        return false;
    int points = 0;
    for (char c : text) {
        if (c == '.')
            ++points;
        else if (c < '0' || c > '9')
            return false;
    }
    return points <= 1;
}

} // namespace state
