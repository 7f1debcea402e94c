#pragma once
// Shared helpers of the mood tests: a temporary folder, an in-memory mood
// environment and a readable form of the player's commands.

#include "state/ambiance.h"
#include "support/temp_dir.h"
#include "support/wav.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace test {

namespace fs = std::filesystem;

using test::TempDir;

class FakeEnvironment final : public state::MoodEnvironment {
public:
    explicit FakeEnvironment(const fs::path& root) : m_assets(root / "assets"), m_mood(root / "data" / "mood_sounds")
    {
        fs::create_directories(m_assets / "sounds");
        fs::create_directories(m_mood);
    }

    state::MoodSettings load_settings() override { return stored; }
    void save_settings(const state::MoodSettings& settings) override
    {
        stored = settings;
        ++saves;
    }
    bool sound_muted() override { return muted; }
    fs::path assets_dir() override { return m_assets; }
    fs::path mood_sounds_dir() override { return m_mood; }

    state::MoodSettings stored;
    int saves = 0;
    bool muted = false;

private:
    fs::path m_assets;
    fs::path m_mood;
};

inline std::string describe(const state::AmbianceCommand& command)
{
    using namespace state;
    struct Describe {
        std::string operator()(const Play& c) const
        {
            return fmt::format("Play {} {} {:.3f}", c.id, c.path.filename().string(), c.volume);
        }
        std::string operator()(const Stop& c) const { return fmt::format("Stop {}", c.id); }
        std::string operator()(const SetVolume& c) const { return fmt::format("SetVolume {} {:.3f}", c.id, c.volume); }
        std::string operator()(const SetVolumes& c) const
        {
            std::string text = "SetVolumes";
            for (const auto& [id, volume] : c.volumes)
                text += fmt::format(" {}={:.3f}", id, volume);
            return text;
        }
        std::string operator()(const StopAll&) const { return "StopAll"; }
        std::string operator()(const SwitchDevice& c) const
        {
            std::string text = fmt::format("SwitchDevice {}", c.device.value_or("default"));
            for (const Play& play : c.resume)
                text += fmt::format(" {}:{}:{:.3f}", play.id, play.path.filename().string(), play.volume);
            return text;
        }
    };
    return std::visit(Describe {}, command);
}

inline std::vector<std::string> drain_commands(const state::AmbianceReceiver& receiver)
{
    std::vector<std::string> sent;
    while (auto command = receiver.try_recv())
        sent.push_back(describe(*command));
    return sent;
}

// A 16-bit PCM WAV file: `frames` frames of a sine per channel.
inline void write_sine_wav(const fs::path& path, uint32_t rate, uint16_t channels, uint32_t frames, double frequency,
    double amplitude = 0.5)
{
    test::write_wav_pcm16(path, test::sine16(frequency, amplitude, rate, frames, channels), channels, rate);
}

// Amplitude of one frequency in the left channel of interleaved stereo (Goertzel).
inline double amplitude_at(const std::vector<float>& stereo, double frequency, uint32_t rate = 48000)
{
    size_t const frames = stereo.size() / 2;
    double const k = 2.0 * std::cos(2 * M_PI * frequency / rate);
    double s1 = 0, s2 = 0;
    for (size_t i = 0; i < frames; ++i) {
        double const s = stereo[i * 2] + k * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return frames ? 2.0 * std::sqrt(std::max(s1 * s1 + s2 * s2 - k * s1 * s2, 0.0)) / double(frames) : 0.0;
}

inline std::string stored_name(char digit, const std::string& extension = "mp3")
{
    return "sound-" + std::string(32, digit) + "." + extension;
}

} // namespace test
