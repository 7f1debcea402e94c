// Joining a multi-file pack's audio into one WAV, and the container-level
// duration probe used by the conversion's diagnostics.

#include "state/config_converter.h"

#include "media/decoder.h"
#include "media/pack_audio.h"
#include "state/soundpack_library/pack_files.h"
#include "utils/log.h"

#include <fmt/format.h>

#include <cmath>
#include <cstring>
#include <filesystem>

namespace state {

namespace fs = std::filesystem;

namespace {

void put_u16(std::string& out, uint16_t v)
{
    out.push_back(char(v & 0xFF));
    out.push_back(char(v >> 8));
}

void put_u32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(char((v >> (8 * i)) & 0xFF));
}

int16_t to_pcm16(float sample)
{
    float scaled = sample * 32767.0f;
    if (!(scaled > -32768.0f))
        return std::isnan(scaled) ? 0 : -32768;
    if (scaled > 32767.0f)
        return 32767;
    return int16_t(std::trunc(scaled));
}

std::string wav_bytes(const std::vector<float>& samples, uint16_t channels, uint32_t rate)
{
    uint32_t data_size = uint32_t(samples.size() * 2);
    std::string out;
    out.reserve(44 + data_size);
    out += "RIFF";
    put_u32(out, 36 + data_size);
    out += "WAVEfmt ";
    put_u32(out, 16);
    put_u16(out, 1); // PCM
    put_u16(out, channels);
    put_u32(out, rate);
    put_u32(out, rate * channels * 2);
    put_u16(out, uint16_t(channels * 2));
    put_u16(out, 16);
    out += "data";
    put_u32(out, data_size);
    for (float sample : samples)
        put_u16(out, uint16_t(to_pcm16(sample)));
    return out;
}

double samples_to_ms(size_t samples, uint16_t channels, uint32_t rate)
{
    return double(samples) / (double(channels) * double(rate)) * 1000.0;
}

bool entry_exists(const fs::path& path)
{
    return state::soundpack_library::path_exists(path);
}

} // namespace

utils::Result<std::map<std::string, AudioPlacement>> concatenate_audio_files(const std::vector<std::string>& files,
    const std::string& pack_dir, const std::string& output_name)
{
    utils::info("🔧 Concatenating {} audio files with timing...", files.size());
    uint16_t target_channels = 2;
    uint32_t target_rate = 44100;
    std::vector<float> stream;
    std::map<std::string, AudioPlacement> placements;

    for (size_t i = 0; i < files.size(); ++i) {
        const auto& name = files[i];
        auto path = fmt::format("{}/{}", pack_dir, name);
        utils::info("   📁 Loading audio file {}/{}: {}", i + 1, files.size(), name);
        // Only files inside the pack folder are read.
        if (!entry_exists(path)) {
            utils::info("   ⚠️ Audio file not found, skipping: {}", path);
            continue;
        }
        if (!state::soundpack_library::resolves_inside(pack_dir, path)) {
            utils::info("   ❌ Failed to load {}: {}", name, "the file lies outside the sound pack's folder");
            continue;
        }
        double offset = samples_to_ms(stream.size(), target_channels, target_rate);
        auto decoded = media::decode_audio_file(path);
        if (decoded.is_error()) {
            utils::info("   ❌ Failed to load {}: {}", name, decoded.error().message());
            continue;
        }
        auto audio = decoded.release_value();
        if (i == 0) {
            target_channels = audio.channels;
            target_rate = audio.sample_rate;
            utils::info("   🎵 Using format: {}Hz, {} channels", target_rate, target_channels);
        }
        std::vector<float> samples;
        if (audio.channels == target_channels && audio.sample_rate == target_rate) {
            samples = std::move(audio.samples);
        } else {
            utils::info("   🔄 Converting from {}Hz {} channels to {}Hz {} channels", audio.sample_rate, audio.channels,
                target_rate, target_channels);
            samples = media::convert_audio_format(audio.samples, audio.channels, audio.sample_rate, target_channels,
                target_rate);
        }
        double duration = samples_to_ms(samples.size(), target_channels, target_rate);
        placements[name] = AudioPlacement { offset, duration };
        if (name == "SPMEnter.wav") {
            utils::info("🔍 [ENTER TIMING DEBUG] File: {}", name);
            utils::info("🔍 [ENTER TIMING DEBUG] Offset: {:.2f}ms", offset);
            utils::info("🔍 [ENTER TIMING DEBUG] Duration: {:.2f}ms", duration);
            utils::info("🔍 [ENTER TIMING DEBUG] End time: {:.2f}ms", offset + duration);
            utils::info("🔍 [ENTER TIMING DEBUG] Samples: {}", samples.size());
        }
        stream.insert(stream.end(), samples.begin(), samples.end());
        utils::info("   ✅ Added {} samples from {} (offset: {:.2f}ms, duration: {:.2f}ms)", samples.size(), name,
            offset, duration);
    }
    if (stream.empty())
        return utils::Error("No audio samples were loaded");

    auto output = fmt::format("{}/{}", pack_dir, output_name);
    if (entry_exists(output)) {
        std::string backup = output + ".bak";
        int number = 0;
        while (entry_exists(backup)) {
            if (++number > 99)
                return utils::Error(fmt::format("too many backups already exist next to {}", output));
            backup = fmt::format("{}.bak.{}", output, number);
        }
        std::error_code error;
        if (!fs::copy_file(output, backup, fs::copy_options::none, error))
            return utils::Error(fmt::format("failed to back up {} to {}: {}", output, backup, error.message()));
        utils::info("🗄️  Backed up existing {} to {}", output, backup);
    }
    auto written = state::soundpack_library::write_file_atomic(output, wav_bytes(stream, target_channels, target_rate));
    if (written.is_error())
        return written.release_error();

    double total = samples_to_ms(stream.size(), target_channels, target_rate);
    utils::info("✅ Successfully concatenated audio to: {}", output);
    utils::info("🎵 Total samples: {}, Final duration: {:.2f}ms", stream.size(), total);
    if (auto enter = placements.find("SPMEnter.wav"); enter != placements.end()) {
        double end = enter->second.offset_ms + enter->second.duration_ms;
        utils::info("🔍 [FINAL TIMING DEBUG] SPMEnter.wav: offset={:.2f}ms, duration={:.2f}ms, end={:.2f}ms",
            enter->second.offset_ms, enter->second.duration_ms, end);
        utils::info("🔍 [FINAL TIMING DEBUG] Concatenated total: {:.2f}ms", total);
        if (end > total)
            utils::info("❌ [FINAL TIMING DEBUG] ERROR: End time exceeds total duration!");
        else
            utils::info("✅ [FINAL TIMING DEBUG] Timing looks correct!");
    }
    return placements;
}

utils::Result<double> probe_audio_duration(const std::string& path)
{
    if (!entry_exists(path))
        return utils::Error("File does not exist");
    return media::probe_audio_duration_ms(path);
}

} // namespace state
