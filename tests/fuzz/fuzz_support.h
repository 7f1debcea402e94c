#pragma once
// What the fuzz targets share: a scratch folder for the process, the input as
// text (files: test::write_file and test::read_file), and the stop for an input that breaks a rule the target
// checks (libFuzzer keeps the input as a crash).

#include "platform/module.h"
#include "support/temp_dir.h"

#include <sanitizer/common_interface_defs.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

namespace fs = std::filesystem;

inline std::string_view text_of(const std::uint8_t* data, std::size_t size)
{
    return { reinterpret_cast<const char*>(data), size };
}

// Removed when the process ends normally.
inline const test::TempDir& scratch()
{
    static test::TempDir dir;
    return dir;
}

// A folder of the scratch folder, emptied for this input.
inline fs::path fresh_folder(std::string_view name)
{
    fs::path folder = scratch() / name;
    std::error_code error;
    fs::remove_all(folder, error);
    fs::create_directories(folder);
    return folder;
}

// Every entry below the folder (files, folders, links), as paths relative to it.
inline std::set<std::string> entries_below(const fs::path& folder)
{
    std::set<std::string> entries;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        entries.insert(it->path().lexically_relative(folder).string());
    return entries;
}

[[noreturn]] inline void broken_rule(const std::string& rule)
{
    // Through the sanitizer's report channel: libFuzzer may have closed stderr.
    __sanitizer_report_error_summary(("broken rule: " + rule).c_str());
    std::abort();
}

inline void check(bool holds, const std::string& rule)
{
    if (!holds)
        broken_rule(rule);
}

// A target whose reader needs one of the program's private modules stops at
// once without it, instead of fuzzing only the reader's first refusal.
// The module stays open: libFuzzer counts coverage in it from now on.
inline void require_module(const char* file)
{
    auto module = platform::Module::open(file);
    if (module.is_error())
        broken_rule(std::string("the module ") + file + " opens: " + module.error().message());
    static auto* kept = new std::vector<platform::Module>();
    kept->push_back(module.release_value());
}

} // namespace fuzz
