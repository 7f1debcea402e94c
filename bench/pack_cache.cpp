// Rebuilding the pack cache over 500 packs: the built-in packs (when the build
// has staged them) plus generated second-format test packs. Prints the time
// of a full scan and of a load with unchanged folders, and packs per second.
//
//   scripts/build.sh --bench && build/bin/pack_cache [pack count, default 500]

#include "state/soundpack_library/soundpack_cache.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using state::soundpack_library::PackRoots;
using state::soundpack_library::SoundpackCache;

namespace {

void write(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A keyboard pack the size of a real one: a hundred keys with press and release.
std::string pack_config(int index)
{
    std::string definitions;
    for (int key = 0; key < 100; ++key) {
        float start = float(key) * 250.5f;
        definitions += fmt::format("{}    \"Key{}\": {{ \"timing\": [[{}, {}], [{}, {}]] }}", key ? ",\n" : "", key,
            start, start + 120.25f, start + 130.0f, start + 240.0f);
    }
    return fmt::format(R"({{
  "id": "generated-{0}",
  "name": "Generated pack {0}",
  "author": "bench",
  "version": "1.0.{0}",
  "config_version": "2",
  "icon": "icon.png",
  "tags": ["bench", "generated"],
  "audio_file": "sound.wav",
  "definition_method": "single",
  "definitions": {{
{1}
  }}
}})",
        index, definitions);
}

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    int wanted = argc > 1 ? std::atoi(argv[1]) : 500;
    char pattern[] = "/tmp/cw-pack-cache-bench-XXXXXX";
    if (!::mkdtemp(pattern))
        return 1;
    fs::path dir(pattern);
    PackRoots roots { dir / "builtin", dir / "custom", dir / "data/soundpack_cache.json" };

    int builtin = 0;
    fs::path staged = fs::path(CW_STAGE_DIR) / "soundpacks";
    for (const char* kind : { "keyboard", "mouse" }) {
        fs::create_directories(roots.builtin / kind);
        fs::create_directories(roots.custom / kind);
        std::error_code error;
        for (fs::directory_iterator it(staged / kind, error); !error && it != fs::directory_iterator();
             it.increment(error)) {
            fs::create_directory_symlink(it->path(), roots.builtin / kind / it->path().filename());
            ++builtin;
        }
    }
    for (int i = 0; builtin + i < wanted; ++i) {
        auto folder = roots.custom / (i % 5 == 4 ? "mouse" : "keyboard") / fmt::format("generated-{}", i);
        write(folder / "config.json", pack_config(i));
        write(folder / "sound.wav", "RIFF");
        write(folder / "icon.png", "PNG");
    }
    int total = std::max(wanted, builtin);

    // The scan logs several lines per pack; they go to /dev/null here so the
    // terminal's speed is not measured.
    fflush(stdout);
    int saved_stdout = ::dup(1);
    int saved_stderr = ::dup(2);
    int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);

    std::vector<double> scans;
    for (int run = 0; run < 5; ++run) {
        SoundpackCache cache;
        auto start = std::chrono::steady_clock::now();
        cache.scan(roots);
        cache.save(roots);
        scans.push_back(seconds_since(start));
    }
    auto load_start = std::chrono::steady_clock::now();
    auto loaded = SoundpackCache::load(roots);
    double load = seconds_since(load_start);

    fflush(stdout);
    ::dup2(saved_stdout, 1);
    ::dup2(saved_stderr, 2);
    std::sort(scans.begin(), scans.end());
    double median = scans[scans.size() / 2];
    fmt::print("packs: {} ({} built-in, {} generated), cache entries: {}\n", total, builtin, total - builtin,
        loaded.soundpacks.size());
    fmt::print(
        "full scan and save: median {:.3f} s, best {:.3f} s, worst {:.3f} s over {} runs (goal: under 0.500 s)\n",
        median, scans.front(), scans.back(), scans.size());
    fmt::print("packs per second: {:.0f}\n", double(total) / median);
    fmt::print("load with unchanged folders: {:.4f} s\n", load);
    std::error_code error;
    fs::remove_all(dir, error);
    return median < 0.5 ? 0 : 1;
}
