#include "mood_fixture.h"

#include "media/decoder.h"
#include "state/mood_sounds.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <functional>
#include <iterator>
#include <latch>
#include <thread>

using namespace test;
using state::import_mood_sound_into;

namespace {

std::string read_bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string sha256_prefix(const std::string& bytes)
{
    unsigned char hash[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(bytes.data(), bytes.size(), hash, &size, EVP_sha256(), nullptr);
    std::string hex;
    for (unsigned i = 0; i < 16; ++i)
        hex += fmt::format("{:02x}", hash[i]);
    return hex;
}

std::vector<std::string> names_in(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A WAV header that announces PCM data of `data_bytes` and a format tag.
std::string wav_header(uint16_t format, uint32_t data_bytes)
{
    return test::wav_header(format, 1, 8000, 16, data_bytes);
}

fs::path builtin(const char* name)
{
    return fs::path(CW_STAGE_DIR) / "assets" / "sounds" / name;
}

TEST(MoodImport, BadFilesGetTheirMessageAndLeaveNothing)
{
    struct Case {
        const char* name;
        const char* picked;
        std::function<void(const fs::path&)> make;
        std::string message;
    };
    auto bytes = [](std::string content) {
        return [content](const fs::path& path) { std::ofstream(path, std::ios::binary) << content; };
    };
    std::vector<Case> const cases = {
        { "no extension", "noise", bytes("RIFF"), "Pick an MP3, WAV, OGG, FLAC or M4A file." },
        { "another extension", "noise.aac", bytes("RIFF"), "Pick an MP3, WAV, OGG, FLAC or M4A file." },
        { "text with a sound's extension", "notes.mp3", bytes("just some words, not audio at all\n"),
            "This file is not a sound Clackwave can play." },
        { "zero length", "empty.wav", bytes(""), "This sound file is empty." },
        { "header without samples", "silence.wav", bytes(wav_header(1, 0)), "This sound file is empty." },
        { "truncated inside the header", "cut.wav", bytes(wav_header(1, 16000).substr(0, 20)),
            "This file is not a sound Clackwave can play." },
        { "truncated MP3 header", "cut.mp3",
            [](const fs::path& path) {
                std::ofstream(path, std::ios::binary) << read_bytes(builtin("rain.mp3")).substr(0, 3);
            },
            "This file is not a sound Clackwave can play." },
        { "codec Clackwave does not play", "adpcm.wav", bytes(wav_header(0x11, 4000) + std::string(4000, '\x11')),
            "This file is not a sound Clackwave can play." },
        { "missing file", "gone.flac", nullptr, "Could not open the file: No such file or directory" },
        { "a folder", "folder.ogg", [](const fs::path& path) { fs::create_directory(path); },
            "Could not read the file: Is a directory" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir temp;
        fs::path const picked = temp.path() / c.picked;
        if (c.make)
            c.make(picked);
        fs::path const folder = temp.path() / "data" / "mood_sounds";
        auto result = import_mood_sound_into(picked, folder);
        ASSERT_TRUE(result.is_error());
        EXPECT_EQ(result.error().message(), c.message);
        EXPECT_TRUE(names_in(folder).empty());
    }
}

// The player converts a sound to the output rate a second at a time; at
// 1 Hz or 24.6 MHz one such block is millions of frames, so those files are
// refused like any file that is no playable sound.
TEST(MoodImport, OnlyRatesThePlayerCanConvertAreAccepted)
{
    struct Case {
        uint32_t rate;
        uint32_t frames;
        bool accepted;
    } const cases[] = {
        { 1, 8, false },
        { 7999, 800, false },
        { 8000, 800, true },
        { 384000, 800, true },
        { 384001, 800, false },
        { 24576000, 8, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        TempDir temp;
        fs::path const picked = temp.path() / "odd.wav";
        write_sine_wav(picked, c.rate, 1, c.frames, 440, 0.5);
        fs::path const folder = temp.path() / "mood_sounds";
        auto result = import_mood_sound_into(picked, folder);
        if (c.accepted) {
            EXPECT_TRUE(result.is_ok()) << result.error().message();
            continue;
        }
        ASSERT_TRUE(result.is_error());
        EXPECT_EQ(result.error().message(), "This file is not a sound Clackwave can play.");
        EXPECT_TRUE(names_in(folder).empty());
    }
}

TEST(MoodImport, AFolderThatCannotBeMadeIsReported)
{
    TempDir temp;
    write_sine_wav(temp.path() / "tone.wav", 8000, 1, 800, 440);
    std::ofstream(temp.path() / "data") << "a file where the data folder should be";
    auto result = import_mood_sound_into(temp.path() / "tone.wav", temp.path() / "data" / "mood_sounds");
    ASSERT_TRUE(result.is_error());
    EXPECT_EQ(result.error().message().rfind("Failed to create directory '", 0), 0u) << result.error().message();
}

TEST(MoodImport, StoresUnderTheContentsNameAndDescribesIt)
{
    TempDir temp;
    fs::path const folder = temp.path() / "mood_sounds";
    // WAV content under an upper-case MP3 extension: the content decides.
    fs::path const picked = temp.path() / "  Rainy\tDay  .MP3";
    write_sine_wav(picked, 22050, 2, 2205, 330);
    std::string const digits = sha256_prefix(read_bytes(picked));

    auto result = import_mood_sound_into(picked, folder);
    ASSERT_TRUE(result.is_ok()) << result.error().message();
    EXPECT_EQ(result->id, "custom-" + digits);
    EXPECT_EQ(result->file_name, "sound-" + digits + ".mp3");
    EXPECT_EQ(result->name, "RainyDay");
    EXPECT_TRUE(state::is_stored_sound_name(result->file_name));
    EXPECT_EQ(read_bytes(folder / result->file_name), read_bytes(picked));
    EXPECT_EQ(names_in(folder), std::vector<std::string> { result->file_name });

    // The same content again: one file, the same record.
    auto again = import_mood_sound_into(picked, folder);
    ASSERT_TRUE(again.is_ok());
    EXPECT_EQ(again->id, result->id);
    EXPECT_EQ(names_in(folder), std::vector<std::string> { result->file_name });
}

TEST(MoodImport, NamesFromThePickedFile)
{
    struct Case {
        std::string stem;
        std::string name;
    };
    std::string const eighty = std::string(59, 'x') + " " + std::string(20, 'y');
    std::vector<Case> const cases = {
        { eighty, std::string(59, 'x') },
        { "     ", "My sound" },
        { "Forest.at.dawn", "Forest.at.dawn" },
        { "caf\xc3\xa9 \xe2\x98\x95", "caf\xc3\xa9 \xe2\x98\x95" },
        { "bad\xff"
          "byte",
            "bad\xef\xbf\xbd"
            "byte" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stem);
        TempDir temp;
        fs::path const picked = temp.path() / (c.stem + ".wav");
        write_sine_wav(picked, 8000, 1, 400, 440);
        auto result = import_mood_sound_into(picked, temp.path() / "mood_sounds");
        ASSERT_TRUE(result.is_ok()) << result.error().message();
        EXPECT_EQ(result->name, c.name);
    }
}

TEST(MoodImport, AcceptsTheBuiltinMp3)
{
    TempDir temp;
    fs::copy_file(builtin("wind.mp3"), temp.path() / "wind.mp3");
    auto result = import_mood_sound_into(temp.path() / "wind.mp3", temp.path() / "mood_sounds");
    ASSERT_TRUE(result.is_ok()) << result.error().message();
    EXPECT_EQ(result->name, "wind");
}

TEST(MoodImport, NeverReplacesAFolderUnderTheStoredName)
{
    TempDir temp;
    fs::path const picked = temp.path() / "tone.wav";
    write_sine_wav(picked, 8000, 1, 400, 440);
    fs::path const folder = temp.path() / "mood_sounds";
    std::string const stored = "sound-" + sha256_prefix(read_bytes(picked)) + ".wav";
    fs::create_directories(folder / stored / "inside");
    auto result = import_mood_sound_into(picked, folder);
    ASSERT_TRUE(result.is_error());
    EXPECT_EQ(result.error().message().rfind("Could not save the sound: ", 0), 0u) << result.error().message();
    EXPECT_EQ(names_in(folder), std::vector<std::string> { stored });
    EXPECT_TRUE(fs::exists(folder / stored / "inside"));
}

} // namespace

namespace {

TEST(MoodImport, TwoImportsOfTheSameContentAtOnceBothSucceed)
{
    TempDir temp;
    fs::path const picked = temp.path() / "tone.wav";
    write_sine_wav(picked, 8000, 1, 8000, 440);
    fs::path const folder = temp.path() / "mood_sounds";
    std::vector<std::thread> threads;
    std::vector<std::string> results(16);
    std::latch start(std::ptrdiff_t(results.size()));
    for (size_t i = 0; i < results.size(); ++i) {
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            auto result = import_mood_sound_into(picked, folder);
            results[i] = result ? result->file_name : result.error().message();
        });
    }
    for (auto& thread : threads)
        thread.join();
    std::string const stored = "sound-" + sha256_prefix(read_bytes(picked)) + ".wav";
    for (const auto& result : results)
        EXPECT_EQ(result, stored);
    EXPECT_EQ(names_in(folder), std::vector<std::string> { stored });
}

} // namespace

// The import proves a file decodes under the name it is stored with: FFmpeg
// takes the extension as a hint when the first bytes say nothing clear. These
// 109 bytes (found by fuzzing) are a few MP3 frames that decode as
// "x.partial" but not as "x.flac".
TEST(MoodImport, ATakenSoundOpensUnderItsStoredName)
{
    TempDir temp;
    std::string const frames(
        "\x29\xff\xf3\x40\xc4\x20\x36\x42\xc4\x0e\x17\x4c\x20\x53\x54\x41\x52\x20\xf6\x90\x03\x00\x70\x60"
        "\x00\x00\x52\x49\x2a\x2a\xff\xff\xff\xff\xff\xff\xff\xff\xaa\x00\x00\x00\x00\x00\x00\x00\xff\xf3"
        "\x42\xc4\x0e\x17\x01\x00\x60\xc6\x30\xaa\xaa\x00\x00\x00\x00\x00\x2a\x2a\x2a\x2a\x2a\x2a\x2a\x2a"
        "\x20\x53\x54\x41\x52\x54\x20\x53\x43\x52\x49\x50\x54\x20\x2a\x2a\x2a\x2a\x2a\x2a\x2a\x2a\xc6\x30"
        "\xaa\xaa\x00\x00\x00\x00\x00\x00\x00\xff\xf3\x42\xc4",
        109);
    for (const char* extension : { "flac", "ogg", "m4a", "wav", "mp3" }) {
        SCOPED_TRACE(extension);
        auto picked = temp.path() / (std::string("stray.") + extension);
        test::write_file(picked, frames);
        auto result = import_mood_sound_into(picked, temp.path() / "mood_sounds");
        if (result.is_ok()) {
            auto reader = media::AudioFileReader::open(temp.path() / "mood_sounds" / result->file_name);
            EXPECT_TRUE(reader.is_ok()) << reader.error().message();
        } else {
            EXPECT_TRUE(names_in(temp.path() / "mood_sounds").empty());
        }
    }
}
