// The pack covers of the Sound packs page through the page's scheme handler:
// 500 packs, each with a 128 px PNG of about 65 KB (noise, which does not
// compress, as the interface benchmarks use). Prints the time and the bytes
// of serving every cover as the file, at the size the page draws it (64 px,
// a HiDPI screen) when first asked, and again from the kept covers.
//
//   scripts/build.sh --bench && build/bin/pack_covers [pack count, default 500]

#include "libs/shell/resources.h"
#include "platform/image_codec.h"

#include <fmt/format.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string noise_png(int size, unsigned seed)
{
    std::mt19937 random(seed);
    platform::Image image { size, size, 4, std::vector<std::uint8_t>(std::size_t(size * size * 4)) };
    for (auto& byte : image.pixels)
        byte = std::uint8_t(random());
    return platform::encode("png", image).value();
}

struct Pass {
    double ms = 0;
    std::size_t bytes = 0;
};

Pass serve_all(int count, std::string_view query, const libs::shell::Roots& roots)
{
    Pass pass;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        auto response = libs::shell::serve(
            fmt::format("app://main/soundpack-images/keyboard/generated-{}/icon.png{}", i, query), roots);
        if (response.status != 200)
            std::abort();
        pass.bytes += response.body.size();
    }
    pass.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return pass;
}

} // namespace

int main(int argc, char** argv)
{
    int count = argc > 1 ? std::atoi(argv[1]) : 500;
    fs::path dir = fs::temp_directory_path() / fmt::format("cw-pack-covers-{}", getpid());
    for (int i = 0; i < count; ++i) {
        auto folder = dir / fmt::format("keyboard/generated-{}", i);
        fs::create_directories(folder);
        std::ofstream(folder / "icon.png", std::ios::binary) << noise_png(128, unsigned(i));
    }
    libs::shell::Roots roots;
    roots.soundpack_dir = [&](std::string_view id) { return dir / std::string(id); };
    roots.covers = std::make_shared<libs::shell::CoverCache>(16u << 20);

    auto files = serve_all(count, "", roots);
    auto first = serve_all(count, "?size=64", roots);
    auto kept = serve_all(count, "?size=64", roots);
    auto line = [&](const char* what, const Pass& pass) {
        fmt::print("{:<44} {:8.1f} ms  {:6.3f} ms a cover  {:8.1f} KB  {:5.1f} KB a cover\n", what, pass.ms,
            pass.ms / count, double(pass.bytes) / 1024, double(pass.bytes) / 1024 / count);
    };
    fmt::print("{} pack covers of 128 px through the page's scheme handler\n", count);
    line("the files as they are", files);
    line("at 64 px, first asked (decoded, scaled)", first);
    line("at 64 px, asked again (kept)", kept);
    fmt::print("kept covers: {:.1f} KB\n", double(roots.covers->bytes()) / 1024);
    fs::remove_all(dir);
    return 0;
}
