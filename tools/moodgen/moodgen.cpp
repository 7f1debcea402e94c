// moodgen: writes the ten built-in mood sounds as MP3 files.
//
//   moodgen <output folder>
//
// Every sound is synthesised from a fixed seed, so each build writes the same
// files, each a seamless loop (sounds.h). The MP3 files carry a LAME info tag
// with the encoder delay and padding, from which the decoder restores exactly
// the loop's samples.

#include "loudness.h"
#include "sounds.h"

#include <lame/lame.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace moodgen {
namespace {

constexpr double SAMPLE_RATE = 48000.0;
constexpr int BITRATE_KBPS = 128;
constexpr double PEAK_LIMIT = 0.89; // -1 dBFS
constexpr double TARGET_LUFS = -21.0;

// Above the knee, values bend smoothly towards the limit and never reach it.
float soft_limit(float value, double knee)
{
    double const magnitude = std::fabs(value);
    if (magnitude <= knee)
        return value;
    double const room = PEAK_LIMIT - knee;
    double const bent = knee + room * std::tanh((magnitude - knee) / room);
    return float(value < 0 ? -bent : bent);
}

// Every loop is brought to one loudness, so switching moods never jumps;
// the few peaks that would then pass the limit are rounded off.
void normalise(Stereo& sound)
{
    double const loudness = integrated_loudness(sound.frames,
        [&](size_t i, int c) { return c == 0 ? sound.left[i] : sound.right[i]; });
    double const gain = std::pow(10.0, (TARGET_LUFS - loudness) / 20.0);
    for (size_t i = 0; i < sound.frames; ++i) {
        sound.left[i] = soft_limit(float(sound.left[i] * gain), 0.6);
        sound.right[i] = soft_limit(float(sound.right[i] * gain), 0.6);
    }
}

bool encode(Stereo const& sound, std::filesystem::path const& target, std::string& error)
{
    lame_global_flags* lame = lame_init();
    if (!lame) {
        error = "lame_init failed";
        return false;
    }
    lame_set_in_samplerate(lame, int(sound.rate));
    lame_set_out_samplerate(lame, int(sound.rate));
    lame_set_num_channels(lame, 2);
    lame_set_mode(lame, JOINT_STEREO);
    lame_set_VBR(lame, vbr_off);
    lame_set_brate(lame, BITRATE_KBPS);
    lame_set_quality(lame, 5);
    lame_set_bWriteVbrTag(lame, 1);
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        error = "lame_init_params failed";
        return false;
    }

    std::filesystem::path const temporary = target.string() + ".partial";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        lame_close(lame);
        error = "cannot create " + temporary.string();
        return false;
    }
    constexpr size_t CHUNK = 8192;
    std::vector<unsigned char> buffer(CHUNK * 5 / 4 + 7200);
    bool ok = true;
    for (size_t at = 0; at < sound.frames && ok; at += CHUNK) {
        int const count = int(std::min(CHUNK, sound.frames - at));
        int const written = lame_encode_buffer_ieee_float(lame, sound.left.data() + at, sound.right.data() + at, count,
            buffer.data(), int(buffer.size()));
        ok = written >= 0 && std::fwrite(buffer.data(), 1, size_t(written), file) == size_t(written);
    }
    if (ok) {
        int const written = lame_encode_flush(lame, buffer.data(), int(buffer.size()));
        ok = written >= 0 && std::fwrite(buffer.data(), 1, size_t(written), file) == size_t(written);
    }
    if (ok) {
        // The first frame LAME wrote is a placeholder for this tag.
        unsigned char tag[4096];
        size_t const size = lame_get_lametag_frame(lame, tag, sizeof tag);
        ok = size > 0 && size <= sizeof tag && std::fseek(file, 0, SEEK_SET) == 0
            && std::fwrite(tag, 1, size, file) == size;
    }
    ok = (std::fclose(file) == 0) && ok;
    lame_close(lame);
    if (!ok) {
        std::filesystem::remove(temporary);
        error = "encoding failed for " + target.string();
        return false;
    }
    std::error_code code;
    std::filesystem::rename(temporary, target, code);
    if (code) {
        std::filesystem::remove(temporary);
        error = "rename: " + code.message();
        return false;
    }
    return true;
}

bool finite(Stereo const& sound)
{
    for (size_t i = 0; i < sound.frames; ++i)
        if (!std::isfinite(sound.left[i]) || !std::isfinite(sound.right[i]))
            return false;
    return true;
}

bool make_sound(SoundRecipe const& recipe, std::filesystem::path const& folder, std::string& error)
{
    Stereo sound = synthesise_loop(recipe, SAMPLE_RATE);
    if (!finite(sound)) {
        error = recipe.file_name + ": the synthesis produced a non-finite sample";
        return false;
    }
    normalise(sound);
    return encode(sound, folder / recipe.file_name, error);
}

} // namespace
} // namespace moodgen

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: moodgen <output folder>\n");
        return 2;
    }
    std::filesystem::path const folder = argv[1];
    std::error_code code;
    std::filesystem::create_directories(folder, code);
    if (code) {
        std::fprintf(stderr, "moodgen: cannot create %s: %s\n", folder.c_str(), code.message().c_str());
        return 1;
    }

    auto const& recipes = moodgen::sound_recipes();
    std::atomic<size_t> next { 0 };
    std::atomic<bool> failed { false };
    std::vector<std::thread> workers;
    unsigned const threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    for (unsigned w = 0; w < threads; ++w) {
        workers.emplace_back([&] {
            for (size_t index = next++; index < recipes.size(); index = next++) {
                std::string error;
                if (!moodgen::make_sound(recipes[index], folder, error)) {
                    std::fprintf(stderr, "moodgen: %s\n", error.c_str());
                    failed = true;
                }
            }
        });
    }
    for (auto& worker : workers)
        worker.join();
    return failed ? 1 : 0;
}
