#pragma once
// Temp folders, small files and test archives for the pack tests.

#include "support/process.h"
#include "support/temp_dir.h"
#include "support/wav.h"
#include "utils/log_buffer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace test {

namespace fs = std::filesystem;

// Entry names read from archives are UTF-8 only under a UTF-8 locale.
struct Utf8TempDir : test::TempDir {
    Utf8TempDir() { std::setlocale(LC_CTYPE, "C.UTF-8"); }
};

using test::read_file;
using test::write_file;

// Builds an archive with tests/state/soundpack_library/make_zip.py; entries as its usage text describes.
inline fs::path make_zip(const fs::path& out, const std::string& method, const nlohmann::json& entries)
{
    auto spec = out;
    spec += ".spec.json";
    write_file(spec, nlohmann::json { { "method", method }, { "entries", entries } }.dump());
    EXPECT_EQ(test::run_command({ "python3", CW_SOURCE_DIR "/tests/state/soundpack_library/make_zip.py", out.string(),
                  spec.string() }),
        0)
        << out;
    fs::remove(spec);
    return out;
}

inline nlohmann::json text_entry(const std::string& name, const std::string& text)
{
    return { { "name", name }, { "text", text } };
}

// Files in a folder, names sorted, for "nothing left behind" checks.
inline std::vector<std::string> listing(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error))
        names.push_back(fs::relative(it->path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

// Whether some line of the log ring written since `from` ends with the text.
inline bool logged_since(size_t from, const std::string& text)
{
    auto lines = utils::lines_from(utils::line_count() - from);
    for (const auto& line : lines)
        if (line.ends_with(text))
            return true;
    return false;
}

// A 16-bit PCM WAV of `frames` frames, every sample `value`.
inline std::string wav_file(uint32_t rate, uint16_t channels, uint32_t frames, int16_t value = 1000)
{
    return test::wav_pcm16(std::vector<int16_t>(std::size_t(frames) * channels, value), channels, rate);
}

} // namespace test
