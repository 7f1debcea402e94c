#include "libs/shell/cli.h"

#include "libs/shell/deep_link.h"
#include "utils/log.h"
#include "utils/text.h"

#include <cstddef>

namespace libs::shell {

namespace {

using utils::is_valid_utf8;

// Reads the arguments after the program path with a look-ahead of one.
class ArgScanner {
public:
    explicit ArgScanner(Args args) : m_args(args), m_next(args.empty() ? 0 : 1) {}

    bool at_end() const { return m_next >= m_args.size(); }
    const std::string* peek() const { return at_end() ? nullptr : &m_args[m_next]; }
    const std::string& take() { return m_args[m_next++]; }

private:
    Args m_args;
    std::size_t m_next;
};

bool looks_like_switch(std::string_view arg)
{
    return arg.size() >= 2 && arg.starts_with("--");
}

// Consumes the next argument only when it is returned as the option's value.
std::optional<std::string> take_option_value(ArgScanner& scanner)
{
    const std::string* next = scanner.peek();
    if (next == nullptr || !is_valid_utf8(*next) || looks_like_switch(*next))
        return std::nullopt;
    return scanner.take();
}

bool ascii_iequal(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

} // namespace

bool wants_input_worker(Args args)
{
    for (auto const& arg : args) {
        if (arg == INPUT_WORKER_SWITCH)
            return true;
    }
    return false;
}

CliArgs parse_cli_args(Args args)
{
    CliArgs result;
    ArgScanner scanner(args);
    while (!scanner.at_end()) {
        const std::string& arg = scanner.take();
        if (!is_valid_utf8(arg))
            continue;
        if (arg == "--mouse-soundpack")
            result.mouse_soundpack = take_option_value(scanner);
        else if (arg == "--soundpack")
            result.soundpack = take_option_value(scanner);
        else if (arg == "--minimized")
            result.minimized = true;
        else if (arg == "--headless")
            result.headless = true;
    }
    return result;
}

std::optional<std::string> find_link_argument(Args args)
{
    static constexpr std::string_view SCHEME = "clackwave://";
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!is_valid_utf8(arg) || arg.size() < SCHEME.size())
            continue;
        if (ascii_iequal(std::string_view(arg).substr(0, SCHEME.size()), SCHEME))
            return arg;
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> find_file_argument(Args args)
{
    ArgScanner scanner(args);
    while (!scanner.at_end()) {
        const std::string& arg = scanner.take();
        if (!is_valid_utf8(arg)) {
            utils::warn("⚠️  Ignoring a launch argument that is not valid text");
            continue;
        }
        if (arg == "--mouse-soundpack" || arg == "--soundpack") {
            (void)take_option_value(scanner);
            continue;
        }
        if (looks_like_switch(arg))
            continue;
        auto link = parse_launch_link(arg);
        if (auto* file = std::get_if<ThemeFile>(&link))
            return file->path;
    }
    return std::nullopt;
}

} // namespace libs::shell
