#include "libs/audio/engine/mixer.h"
#include "platform/audio_output.h"

#include "audio/wav_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <thread>

using namespace libs::audio::engine;

// SDL's "disk" driver writes what the callback renders into a file, in real
// time: the whole output path without a sound server.
TEST(SdlOutput, DiskDriverGetsTheMixedFrames)
{
    audio_test::TempDir dir;
    auto const file = dir / "out.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);

    auto& host = platform::system_audio_host();
    ASSERT_TRUE(host.output_devices().is_ok());
    Mixer mixer;
    std::vector<float> const level(24000, 0.5f);
    VoiceStart voice;
    voice.samples = level.data();
    voice.frames = static_cast<std::uint32_t>(level.size());
    ASSERT_TRUE(mixer.start(voice));
    {
        auto stream = host.open_output(std::nullopt, 48000, mixer);
        ASSERT_TRUE(stream.is_ok()) << stream.error().message();
        EXPECT_EQ(stream.value()->sample_rate(), 48000u);
        stream.value()->start();
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    } // closing waits for the callback

    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GE(bytes.size(), 2 * sizeof(float) * 4800);
    auto const* frames = reinterpret_cast<float const*>(bytes.data());
    std::size_t const count = bytes.size() / sizeof(float);
    std::size_t loud = 0;
    for (std::size_t i = 0; i < count; ++i)
        loud += frames[i] == 0.5f;
    EXPECT_GE(loud, 2u * 4800); // both channels of at least 100 ms
    for (std::size_t i = 0; i < count; ++i)
        ASSERT_TRUE(frames[i] == 0.5f || frames[i] == 0.0f) << i;
}

TEST(SdlOutput, SilentStreamLetsTheDeviceGoAndWakesForTheNextSound)
{
    audio_test::TempDir dir;
    auto const file = dir / "out.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    auto size = [&] {
        std::error_code error;
        auto bytes = std::filesystem::file_size(file, error);
        return error ? 0 : bytes;
    };

    Mixer mixer;
    auto stream = platform::system_audio_host().open_output(std::nullopt, 48000, mixer);
    ASSERT_TRUE(stream.is_ok()) << stream.error().message();
    stream.value()->start();
    std::this_thread::sleep_for(std::chrono::milliseconds(3200)); // silent past the idle limit
    auto const parked = size();
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_EQ(size(), parked) << "the device kept running while silent";

    std::vector<float> const level(4800, 0.25f);
    VoiceStart voice;
    voice.samples = level.data();
    voice.frames = static_cast<std::uint32_t>(level.size());
    stream.value()->wake(); // reopening starts the disk file anew
    ASSERT_TRUE(mixer.start(voice));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    auto const* frames = reinterpret_cast<float const*>(bytes.data());
    std::size_t loud = 0;
    for (std::size_t i = 0; i < bytes.size() / sizeof(float); ++i)
        loud += frames[i] == 0.25f;
    EXPECT_EQ(loud, 2u * 4800);
}
