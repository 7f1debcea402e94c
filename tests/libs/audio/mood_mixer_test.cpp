// The mood mixer frees a removed sound only once no callback can still be
// reading it.

#include "state/mood_fixture.h"

#include "libs/audio/mood_mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using libs::audio::MoodMixer;
using media::AudioFileReader;
using namespace test;

namespace {

constexpr std::uint32_t RATE = 48000;

AudioFileReader reader_of(const fs::path& path)
{
    auto reader = AudioFileReader::open(path);
    EXPECT_TRUE(reader.is_ok()) << reader.error().message();
    return reader.release_value();
}

} // namespace

TEST(MoodMixer, ARemovedSoundIsFreedOnlyAfterACallbackEndedSinceItsRemoval)
{
    TempDir temp;
    write_sine_wav(temp / "tone.wav", RATE, 2, RATE, 1000, 0.5);
    MoodMixer mixer(RATE, MoodMixer::Feeding::Manual);
    std::weak_ptr<libs::audio::MoodSink> watched;
    std::shared_ptr<libs::audio::MoodSink> sink;
    {
        auto added = mixer.add(reader_of(temp / "tone.wav"), 1.0f);
        ASSERT_TRUE(added.is_ok()) << added.error().message();
        sink = *added;
        watched = sink;
    }
    std::vector<float> out(2 * 480);
    mixer.render(out.data(), 480);
    EXPECT_GT(*std::max_element(out.begin(), out.end()), 0.1f);

    mixer.remove(sink);
    sink.reset();
    // No callback has ended since: one may still be reading it.
    EXPECT_FALSE(watched.expired());
    auto other = mixer.add(reader_of(temp / "tone.wav"), 0.0f); // collects what it may
    ASSERT_TRUE(other.is_ok());
    EXPECT_FALSE(watched.expired());

    mixer.render(out.data(), 480);
    mixer.remove(*other); // collects again
    EXPECT_TRUE(watched.expired());
}
