#include "utils/semver.h"

#include <fmt/format.h>

#include <vector>

namespace utils {

namespace {

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

bool is_identifier_char(char c)
{
    return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

bool all_digits(std::string_view text)
{
    for (char c : text) {
        if (!is_digit(c))
            return false;
    }
    return !text.empty();
}

std::string describe_char(std::string_view text, std::size_t at)
{
    if (at >= text.size())
        return "end of input";
    return fmt::format("character '{}'", text[at]);
}

// One numeric part at `at`; moves `at` past it.
Result<std::uint64_t> read_number(std::string_view text, std::size_t& at, std::string_view part)
{
    std::size_t start = at;
    while (at < text.size() && is_digit(text[at]))
        ++at;
    if (at == start)
        return Error(fmt::format("unexpected {} while parsing {} version number", describe_char(text, at), part));
    if (at - start > 1 && text[start] == '0')
        return Error(fmt::format("invalid leading zero in {} version number", part));
    std::uint64_t value = 0;
    for (std::size_t i = start; i < at; ++i) {
        std::uint64_t digit = std::uint64_t(text[i] - '0');
        if (value > (UINT64_MAX - digit) / 10)
            return Error(fmt::format("value of {} version number exceeds u64::MAX", part));
        value = value * 10 + digit;
    }
    return value;
}

// Dot-separated identifiers up to `stop` (or the end); moves `at` past them.
Result<std::string> read_identifiers(std::string_view text, std::size_t& at, bool pre)
{
    std::string_view what = pre ? "pre-release identifier" : "build metadata";
    std::size_t start = at;
    std::size_t part_start = at;
    while (true) {
        while (at < text.size() && is_identifier_char(text[at]))
            ++at;
        std::string_view part = text.substr(part_start, at - part_start);
        if (part.empty())
            return Error(fmt::format("empty identifier segment in {}", what));
        if (pre && part.size() > 1 && part[0] == '0' && all_digits(part))
            return Error("invalid leading zero in pre-release identifier");
        if (at < text.size() && text[at] == '.') {
            ++at;
            part_start = at;
            continue;
        }
        break;
    }
    return std::string(text.substr(start, at - start));
}

std::vector<std::string_view> split_dots(std::string_view text)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t dot = text.find('.', start);
        parts.push_back(text.substr(start, dot - start));
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    return parts;
}

// Numbers by value (leading zeros aside, then the shorter), numbers before
// words, words by bytes.
std::strong_ordering compare_identifier(std::string_view a, std::string_view b)
{
    bool a_number = all_digits(a);
    bool b_number = all_digits(b);
    if (a_number && b_number) {
        auto strip = [](std::string_view s) {
            std::size_t zeros = s.find_first_not_of('0');
            return zeros == std::string_view::npos ? std::string_view {} : s.substr(zeros);
        };
        std::string_view sa = strip(a);
        std::string_view sb = strip(b);
        if (sa.size() != sb.size())
            return sa.size() <=> sb.size();
        if (auto order = sa.compare(sb) <=> 0; order != 0)
            return order;
        return a.size() <=> b.size();
    }
    if (a_number != b_number)
        return a_number ? std::strong_ordering::less : std::strong_ordering::greater;
    return a.compare(b) <=> 0;
}

std::strong_ordering compare_lists(std::string_view a, std::string_view b)
{
    auto pa = split_dots(a);
    auto pb = split_dots(b);
    for (std::size_t i = 0; i < pa.size() && i < pb.size(); ++i) {
        if (auto order = compare_identifier(pa[i], pb[i]); order != 0)
            return order;
    }
    return pa.size() <=> pb.size();
}

} // namespace

Result<Version> parse(std::string_view text)
{
    if (text.empty())
        return Error("empty string, expected a semver version");
    Version version;
    std::size_t at = 0;
    version.major = TRY(read_number(text, at, "major"));
    if (at >= text.size() || text[at] != '.')
        return Error(fmt::format("unexpected {} after major version number", describe_char(text, at)));
    ++at;
    version.minor = TRY(read_number(text, at, "minor"));
    if (at >= text.size() || text[at] != '.')
        return Error(fmt::format("unexpected {} after minor version number", describe_char(text, at)));
    ++at;
    version.patch = TRY(read_number(text, at, "patch"));
    if (at < text.size() && text[at] == '-') {
        ++at;
        version.pre = TRY(read_identifiers(text, at, true));
    }
    if (at < text.size() && text[at] == '+') {
        ++at;
        version.build = TRY(read_identifiers(text, at, false));
    }
    if (at != text.size())
        return Error(fmt::format("unexpected {} after patch version number", describe_char(text, at)));
    return version;
}

std::string to_string(const Version& version)
{
    std::string out = fmt::format("{}.{}.{}", version.major, version.minor, version.patch);
    if (!version.pre.empty())
        out += "-" + version.pre;
    if (!version.build.empty())
        out += "+" + version.build;
    return out;
}

std::strong_ordering compare(const Version& a, const Version& b)
{
    if (auto order = a.major <=> b.major; order != 0)
        return order;
    if (auto order = a.minor <=> b.minor; order != 0)
        return order;
    if (auto order = a.patch <=> b.patch; order != 0)
        return order;
    if (a.pre.empty() != b.pre.empty())
        return a.pre.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
    if (!a.pre.empty()) {
        if (auto order = compare_lists(a.pre, b.pre); order != 0)
            return order;
    }
    if (a.build.empty() != b.build.empty())
        return a.build.empty() ? std::strong_ordering::less : std::strong_ordering::greater;
    if (!a.build.empty())
        return compare_lists(a.build, b.build);
    return std::strong_ordering::equal;
}

} // namespace utils
