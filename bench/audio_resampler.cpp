// Resampler throughput: three minutes of stereo 44.1 kHz converted to 48 kHz
// by ours (256-tap windowed sinc) and by libsoxr at its HQ setting, in the
// same run.

#include "media/resampler.h"

#include <fmt/format.h>
#include <soxr.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

int main()
{
    constexpr std::uint32_t from = 44100, to = 48000;
    constexpr std::size_t frames = 180 * from;
    std::vector<float> input(frames * 2);
    std::uint32_t noise = 1;
    for (std::size_t i = 0; i < frames; ++i) {
        noise = noise * 1664525u + 1013904223u;
        input[2 * i] = static_cast<float>(0.4 * std::sin(2 * M_PI * 440.0 * i / from));
        input[2 * i + 1] = static_cast<float>((noise >> 8) / 16777216.0 - 0.5) * 0.5f;
    }
    double const audio_seconds = static_cast<double>(frames) / from;
    auto time = [](auto&& work) {
        std::vector<double> runs;
        for (int i = 0; i < 3; ++i) {
            auto const started = std::chrono::steady_clock::now();
            work();
            runs.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
        }
        return *std::min_element(runs.begin(), runs.end());
    };

    std::size_t ours_frames = 0;
    double const ours = time([&] { ours_frames = media::resample(input, 2, from, to).size() / 2; });

    std::size_t soxr_frames = 0;
    double const sox = time([&] {
        std::size_t const capacity = static_cast<std::size_t>(std::ceil(frames * double(to) / from)) + 16;
        std::vector<float> out(capacity * 2);
        soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
        soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
        std::size_t done = 0;
        soxr_oneshot(from, to, 2, input.data(), frames, nullptr, out.data(), capacity, &done, &io, &quality, nullptr);
        soxr_frames = done;
    });

    fmt::print("3 min stereo 44100 -> 48000 Hz ({} input frames)\n", frames);
    fmt::print("ours  (sinc 256 taps): {:8.1f} ms  {:6.1f}x real time  {} frames\n", ours, audio_seconds * 1000 / ours,
        ours_frames);
    fmt::print("soxr  (HQ):            {:8.1f} ms  {:6.1f}x real time  {} frames\n", sox, audio_seconds * 1000 / sox,
        soxr_frames);
}
