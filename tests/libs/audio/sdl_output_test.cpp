// SDL's "disk" driver writes what the callback renders into a file, in real
// time: the whole output path without a sound server. SDL picks its driver
// once per process, so these tests have a test program of their own.

#include "libs/audio/engine/mixer.h"
#include "platform/audio_output.h"

#include "support/process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

using namespace libs::audio::engine;
using namespace media;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class DiskDriver : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_env.set("SDL_AUDIODRIVER", "disk");
        m_env.set("SDL_DISKAUDIOFILE", file().string());
    }

    fs::path file() const { return m_dir / "out.raw"; }

    std::vector<float> samples() const { return samples_of(file()); }

    static std::vector<float> samples_of(const fs::path& path)
    {
        std::string bytes = test::read_file(path);
        std::vector<float> out(bytes.size() / sizeof(float));
        if (!out.empty()) // an empty vector's data() may be null, which memcpy must not get
            std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
        return out;
    }

    std::size_t count(float level) const
    {
        auto all = samples();
        return std::size_t(std::count(all.begin(), all.end(), level));
    }

    // Whether this process holds the output file open (the device runs).
    bool file_open() const
    {
        std::error_code error;
        for (const auto& fd : fs::directory_iterator("/proc/self/fd", error)) {
            std::error_code ignored;
            if (fs::read_symlink(fd.path(), ignored) == file())
                return true;
        }
        return false;
    }

    // A started stream that has let its device go after the idle limit.
    std::unique_ptr<platform::AudioStream> let_go_stream(Mixer& mixer)
    {
        auto stream = platform::system_audio_host().open_output(std::nullopt, 48000, mixer);
        if (stream.is_error()) {
            ADD_FAILURE() << stream.error().message();
            return nullptr;
        }
        stream.value()->start();
        if (!test::eventually([&] { return file_open(); }, 10s)) {
            ADD_FAILURE() << "the device never opened";
            return nullptr;
        }
        // Silent past the idle limit: the device (and with it the file) is let go.
        if (!test::eventually([&] { return !file_open(); }, 15s)) {
            ADD_FAILURE() << "the device kept running while silent";
            return nullptr;
        }
        return stream.release_value();
    }

    // 100 ms of one level, mono.
    struct Level {
        std::vector<PackSample> samples = std::vector<PackSample>(4800, 8192);
        float value = from_pack_sample(8192);
        VoiceStart voice() const
        {
            VoiceStart start;
            start.samples = samples.data();
            start.frames = static_cast<std::uint32_t>(samples.size());
            return start;
        }
    };

    test::TempDir m_dir;
    test::ScopedEnv m_env;
};

} // namespace

TEST_F(DiskDriver, GetsTheMixedFrames)
{
    auto& host = platform::system_audio_host();
    ASSERT_TRUE(host.output_devices().is_ok());
    Mixer mixer;
    std::vector<PackSample> const level(24000, 16384);
    float const half = from_pack_sample(16384);
    VoiceStart voice;
    voice.samples = level.data();
    voice.frames = static_cast<std::uint32_t>(level.size());
    ASSERT_TRUE(mixer.start(voice));
    {
        auto stream = host.open_output(std::nullopt, 48000, mixer);
        ASSERT_TRUE(stream.is_ok()) << stream.error().message();
        EXPECT_EQ(stream.value()->sample_rate(), 48000u);
        stream.value()->start();
        // Both channels of at least 100 ms have come out.
        EXPECT_TRUE(test::eventually([&] { return count(half) >= 2u * 4800; }, 10s));
    } // closing waits for the callback

    auto const all = samples();
    for (std::size_t i = 0; i < all.size(); ++i)
        ASSERT_TRUE(all[i] == half || all[i] == 0.0f) << i;
}

TEST_F(DiskDriver, SilentStreamLetsTheDeviceGoAndWakesForTheNextSound)
{
    Mixer mixer;
    auto stream = let_go_stream(mixer);
    ASSERT_TRUE(stream);
    Level level;
    stream->wake(); // reopening starts the disk file anew
    ASSERT_TRUE(mixer.start(level.voice()));
    EXPECT_TRUE(test::eventually([&] { return count(level.value) >= 2u * 4800; }, 10s));
    // The voice played once, whole.
    EXPECT_EQ(count(level.value), 2u * 4800);
}

TEST_F(DiskDriver, AWakeThatFindsNoDeviceIsTriedAgainWhileSoundWaits)
{
    Mixer mixer;
    auto stream = let_go_stream(mixer);
    ASSERT_TRUE(stream);
    // The device cannot be opened now: its file would be in a folder that is not there.
    auto const later = m_dir / "later" / "out.raw";
    m_env.set("SDL_DISKAUDIOFILE", later.string());
    Level level;
    // The sound waits before the wake, so the watcher's first retry already
    // finds it waiting, however late this thread runs.
    ASSERT_TRUE(mixer.start(level.voice()));
    stream->wake();

    // Once it can be, the waiting sound comes out, whole.
    fs::create_directory(later.parent_path());
    auto heard = [&] {
        auto all = samples_of(later);
        return std::size_t(std::count(all.begin(), all.end(), level.value));
    };
    EXPECT_TRUE(test::eventually([&] { return heard() >= 2u * 4800; }, 15s));
    EXPECT_EQ(heard(), 2u * 4800);
}
