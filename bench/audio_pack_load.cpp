// Time to load the largest built-in keyboard pack (read config, decode,
// convert to the output rate, build the key table), at an output rate equal
// to the pack's and at one that needs resampling. Goal: <= 50 ms.
//   audio_pack_load [soundpacks folder]

#include "libs/audio/engine/pack_loader.h"
#include "media/decoder.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;
using namespace libs::audio::engine;
using namespace media;

int main(int argc, char** argv)
{
    fs::path const root = argc > 1 ? fs::path(argv[1]) : fs::path(CW_STAGE_DIR) / "soundpacks";
    fs::path largest;
    std::uintmax_t largest_size = 0;
    for (auto const& pack : fs::directory_iterator(root / "keyboard"))
        for (auto const& file : fs::directory_iterator(pack.path()))
            if (file.is_regular_file() && file.path().filename() != "config.json" && file.file_size() > largest_size) {
                largest_size = file.file_size();
                largest = pack.path();
            }
    if (largest.empty()) {
        std::fprintf(stderr, "no built-in keyboard packs under %s (build the builtin_packs target)\n", root.c_str());
        return 1;
    }
    std::string const id = "keyboard/" + largest.filename().string();
    fmt::print("pack {} ({:.1f} MB of audio)\n", id, largest_size / 1e6);

    {
        auto const started = std::chrono::steady_clock::now();
        auto decoded = decode_audio_file(largest / "sound.wav");
        fmt::print("decode alone: {:.1f} ms\n",
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
    }
    for (std::uint32_t rate : { 48000u, 44100u }) {
        std::vector<double> times;
        std::size_t keys = 0;
        std::uint32_t source_rate = 0;
        for (int run = 0; run < 15; ++run) {
            auto const started = std::chrono::steady_clock::now();
            auto loaded = load_pack(PackKind::Keyboard, id, largest.string(), (largest / "config.json").string(), rate);
            times.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
            if (loaded.is_error()) {
                fmt::print(stderr, "load failed: {}\n", loaded.error().message());
                return 1;
            }
            keys = loaded->sounds.size();
            source_rate = loaded->source.sample_rate;
        }
        std::sort(times.begin(), times.end());
        fmt::print(
            "output {} Hz (pack {} Hz, {} keys): median {:.1f} ms, min {:.1f} ms, max {:.1f} ms (goal <= 50 ms)\n",
            rate, source_rate, keys, times[times.size() / 2], times.front(), times.back());
    }
}
