#pragma once
// The command line: the switches of the program and the launch argument
// (a "clackwave://" link or a theme file). Three independent scanners; none
// fails, each skips what it cannot use. "--input-worker" is recognised by
// main before any of them runs. Pure functions, any thread.

#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace libs::shell {

struct CliArgs {
    std::optional<std::string> soundpack;
    std::optional<std::string> mouse_soundpack;
    bool headless = false;
    bool minimized = false;
};

// The process arguments, program path first, as bytes.
using Args = std::span<const std::string>;

inline constexpr std::string_view INPUT_WORKER_SWITCH = "--input-worker";

// True when any argument, the program path included, is exactly "--input-worker".
bool wants_input_worker(Args args);

CliArgs parse_cli_args(Args args);
// The first argument beginning with "clackwave://" (scheme letters in any case).
std::optional<std::string> find_link_argument(Args args);
// The first argument that names a theme file, made absolute. Warns once per
// argument that is not valid text.
std::optional<std::filesystem::path> find_file_argument(Args args);

} // namespace libs::shell
