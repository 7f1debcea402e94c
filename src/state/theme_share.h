#pragma once
// Checks for every text and CSS value a theme brings from outside (theme
// files, the web library, pasted colours): names and descriptions become
// single-line text of bounded length, colour values must be plain CSS colour
// expressions, custom colours are reduced to one known declaration per line,
// and image bytes are recognised by their first bytes.
//
// Texts are UTF-8; limits count Unicode scalar values. "White space" is the
// Unicode White_Space set. Pure functions; any thread.

#include "utils/result.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace state {

// Control characters removed (line breaks too, so words split only by one
// are joined), runs of white space made one blank, outer white space gone,
// cut to `max_chars`, trimmed again; none when nothing is left.
std::optional<std::string> clean_name(std::string_view text, std::size_t max_chars);
// Every white-space character made a blank first, then clean_name with 500.
std::optional<std::string> clean_description(std::string_view text);

// One CSS value: no white space and no comma outside parentheses (after
// trimming). An empty text is one value.
bool single_css_value(std::string_view text);
// The trimmed text when it is a plain colour expression: at most 200
// characters, no comment marks, quotes, ; < > @ [ \ ] ` { } or control
// characters, balanced parentheses, and only the colour and arithmetic
// functions called (var, min, max, rgb, hsl, hwb, lab, lch, calc, rgba, hsla,
// clamp, oklab, oklch, color, color-mix; any letter case).
std::optional<std::string> check_css_color(std::string_view text);

inline constexpr std::string_view UNUSABLE_COLOR_MESSAGE = "This theme file has a color this app cannot use.";
// A blank value gives `default_value`; otherwise the value must pass
// check_css_color and be one value. Error: UNUSABLE_COLOR_MESSAGE.
utils::Result<std::string> check_theme_color(std::string_view value, std::string_view default_value);

// Each comment becomes one blank; an unterminated one drops the rest.
std::string strip_css_comments(std::string_view css);
// One accepted declaration in normal form ("name: value;"), or none: the
// look's colour variables (not fully transparent), color-scheme, --depth,
// --noise, --border, --size-*, --radius-* with their units and bounds.
std::optional<std::string> check_css_declaration(std::string_view declaration);
// The kept declarations, one per line, no final line break.
std::string tidy_css(std::string_view css);
// Pieces between ";" that are not blank, comments removed.
std::size_t count_css_declarations(std::string_view css);

// "png", "jpg", "gif", "webp" or "bmp" from the first bytes, or none.
std::optional<std::string_view> image_extension_of(std::string_view bytes);

// ASCII digits with at most one ".", not ending in "." (".5" passes); no
// sign, exponent, blank or unit.
bool is_plain_number(std::string_view text);

} // namespace state
