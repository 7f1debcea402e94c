// Benchmark of the mood player: all ten built-in sounds looping at once on
// the system's sound output (run it with a sound server, e.g. a PulseAudio
// null sink). Prints the process's resident memory and CPU use of one core.
//
//   mood_player [seconds=10] [assets folder=<stage>/assets]

#include "libs/mood/ambiance_player.h"
#include "state/ambiance.h"

#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <thread>

namespace {

long status_kib(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(std::string(key).size()));
    }
    return -1;
}

double cpu_seconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    long const rss_start = status_kib("VmRSS:");
    double const seconds = argc > 1 ? std::stod(argv[1]) : 10.0;
    std::filesystem::path const assets = argc > 2 ? argv[2] : CW_STAGE_DIR "/assets";

    auto player = libs::mood::AmbiancePlayer::open(platform::system_audio_host(), std::nullopt);
    if (player.is_error()) {
        std::fprintf(stderr, "mood_player: %s\n", player.error().message().c_str());
        return 1;
    }
    long const rss_idle = status_kib("VmRSS:");
    // Idle: after two silent seconds the output lets its device go.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    double const idle_cpu_start = cpu_seconds();
    auto const idle_start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    double const idle_cpu = (cpu_seconds() - idle_cpu_start)
        / std::chrono::duration<double>(std::chrono::steady_clock::now() - idle_start).count();
    for (const auto& sound : state::builtin_mood_sounds())
        player->handle(state::Play { sound.id, sound.file_path_in(assets, {}), 0.1f });
    if (player->sound_count() != 10) {
        std::fprintf(stderr, "mood_player: only %zu of 10 sounds started\n", player->sound_count());
        return 1;
    }

    // Settle (a sound server may take a moment to take up a woken output),
    // then measure.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    auto const start = std::chrono::steady_clock::now();
    double const cpu_start = cpu_seconds();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    double const wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double const cpu = cpu_seconds() - cpu_start;

    std::uint64_t played = 0;
    for (const auto& sound : state::builtin_mood_sounds())
        played += player->sink(sound.id)->sink().frames_played();
    long const rss = status_kib("VmRSS:");
    long const anon = status_kib("RssAnon:");
    long const file = status_kib("RssFile:");
    long const peak = status_kib("VmHWM:");
    std::printf("%s",
        fmt::format("mood player, 10 sounds looping for {:.1f} s at {} Hz\n", wall, player->stream().handle().rate())
            .c_str());
    std::printf("%s",
        fmt::format(
            "  resident memory: {:.1f} MB with all ten playing (peak {:.1f} MB; {:.1f} MB with the output open and nothing playing)  goal <= 30 MB\n",
            rss / 1024.0, peak / 1024.0, rss_idle / 1024.0)
            .c_str());
    std::printf("%s",
        fmt::format("  resident memory at start, before the output opened: {:.1f} MB (the mapped libraries)\n",
            rss_start / 1024.0)
            .c_str());
    std::printf("%s",
        fmt::format(
            "  of the {:.1f} MB with all ten playing: {:.1f} MB private (heap, rings, decoders), {:.1f} MB pages of library files\n",
            rss / 1024.0, anon / 1024.0, file / 1024.0)
            .c_str());
    std::printf("%s", fmt::format("  added by the ten playing sounds: {:.1f} MB\n", (rss - rss_idle) / 1024.0).c_str());
    std::printf("%s",
        fmt::format(
            "  CPU: {:.2f} % of one core with all ten playing ({:.2f} % with the output open and nothing playing, its device let go)  goal < 3 %\n",
            100.0 * cpu / wall, 100.0 * idle_cpu)
            .c_str());
    std::printf("%s",
        fmt::format("  frames handed to the output per sound: {:.0f} ({:.1f} s)\n", double(played) / 10,
            double(played) / 10 / player->stream().handle().rate())
            .c_str());
    return 0;
}
