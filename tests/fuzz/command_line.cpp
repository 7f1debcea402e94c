// The command line: any bytes as the program's arguments (split at NUL
// bytes, program path first) through the switch, link and theme-file
// scanners, and every argument as a launch link.

#include "fuzz_support.h"
#include "libs/shell/cli.h"
#include "libs/shell/deep_link.h"
#include "utils/text.h"

#include <vector>

using namespace libs;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> args;
    std::string_view rest = fuzz::text_of(data, size);
    for (;;) {
        std::size_t end = rest.find('\0');
        args.emplace_back(rest.substr(0, end));
        if (end == std::string_view::npos)
            break;
        rest = rest.substr(end + 1);
    }

    (void)libs::shell::wants_input_worker(args);
    (void)libs::shell::parse_cli_args(args);
    (void)libs::shell::find_file_argument(args);
    if (auto link = libs::shell::find_link_argument(args))
        libs::shell::dispatch_deep_link(*link);

    for (const std::string& argument : args) {
        (void)libs::shell::parse_launch_link(argument);
        if (auto request = libs::shell::parse_link_request(argument))
            fuzz::check(libs::shell::is_valid_library_id(request->identifier,
                            request->target == libs::shell::LinkTarget::PackInstall ? "kx-" : "th-"),
                "a taken link names a valid library identifier");
        std::string const shown = libs::shell::ignored_link_placeholder(argument);
        fuzz::check(utils::is_valid_utf8(shown) || !utils::is_valid_utf8(argument),
            "a link shown in the log stays valid text");
        for (unsigned char c : shown)
            fuzz::check(c >= 0x20 && c != 0x7f, "a link shown in the log has no control characters");
    }
    return 0;
}
