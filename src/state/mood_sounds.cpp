#include "state/mood_sounds.h"

#include "media/decoder.h"
#include "platform/file.h"
#include "platform/process.h"
#include "state/json_store.h"
#include "state/path.h"
#include "utils/sha256.h"
#include "utils/text.h"

#include <fmt/format.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace state {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view WRONG_KIND = "Pick an MP3, WAV, OGG, FLAC or M4A file.";
constexpr std::string_view NOT_A_SOUND = "This file is not a sound Clackwave can play.";
constexpr std::string_view EMPTY_SOUND = "This sound file is empty.";
constexpr size_t CHUNK = 65536;

std::string hex_lower(const unsigned char* bytes, size_t count)
{
    return utils::hex_lower(std::string_view(reinterpret_cast<const char*>(bytes), count));
}

// A version-4 UUID as 32 hex digits without hyphens.
std::string random_uuid_hex()
{
    std::array<unsigned char, 16> bytes {};
    size_t filled = 0;
    while (filled < bytes.size()) {
        auto const got = platform::random_some(bytes.data() + filled, bytes.size() - filled);
        if (got && got.value() > 0)
            filled += got.value();
        else if (got.is_error() && got.error().code() != EINTR)
            break;
    }
    bytes[6] = (bytes[6] & 0x0f) | 0x40;
    bytes[8] = (bytes[8] & 0x3f) | 0x80;
    return hex_lower(bytes.data(), bytes.size());
}

// The extension in lower case (ASCII letters only), when it is one of ours.
std::optional<std::string> accepted_extension(const fs::path& picked)
{
    std::string const raw = picked.extension().string();
    if (raw.size() < 2 || !utils::is_valid_utf8(raw))
        return std::nullopt;
    std::string extension = raw.substr(1);
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    for (std::string_view allowed : { "mp3", "wav", "ogg", "m4a", "flac" }) {
        if (extension == allowed)
            return extension;
    }
    return std::nullopt;
}

std::string display_name(const fs::path& picked)
{
    std::string const stem = utils::lossy_utf8(picked.stem().native());
    std::string name(utils::trim(utils::strip_control_chars(stem)));
    name = std::string(utils::trim(utils::truncate_chars(name, 60)));
    return name.empty() ? "My sound" : name;
}

bool starts_with(const std::string& text, std::string_view prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

utils::Result<CustomMoodSound> import_mood_sound(const fs::path& picked)
{
    return import_mood_sound_into(picked, mood_sounds_dir());
}

utils::Result<CustomMoodSound> import_mood_sound_into(const fs::path& picked, const fs::path& folder)
{
    auto const extension = accepted_extension(picked);
    if (!extension)
        return utils::Error(std::string(WRONG_KIND));
    TRY(ensure_dir(folder));

    // Under the stored name's extension: the decoder takes it as a hint, so the
    // proof below decodes the file as the player will.
    fs::path const partial = folder / ("sound-" + random_uuid_hex() + ".partial." + *extension);
    auto source = platform::open_file(picked, platform::OpenMode {});
    if (!source)
        return utils::Error(fmt::format("Could not open the file: {}", std::strerror(source.error().code())));
    auto copy = platform::create_new_file(partial, 0644);
    if (!copy)
        return utils::Error(fmt::format("Could not save the sound: {}", std::strerror(copy.error().code())));
    platform::TempFileGuard guard(partial);

    utils::Sha256 digest;
    std::vector<char> buffer(CHUNK);
    while (true) {
        auto const read = platform::read_some(source->get(), buffer.data(), buffer.size());
        if (read.is_error()) {
            if (read.error().code() == EINTR)
                continue;
            return utils::Error(fmt::format("Could not read the file: {}", std::strerror(read.error().code())));
        }
        size_t const got = read.value();
        if (got == 0)
            break;
        digest.update(std::string_view(buffer.data(), got));
        if (auto written = platform::write_all(copy->get(), std::string_view(buffer.data(), got)); !written)
            return utils::Error(fmt::format("Could not save the sound: {}", std::strerror(written.error().code())));
    }
    source->reset();
    if (auto closed = copy->close(); !closed)
        return utils::Error(fmt::format("Could not save the sound: {}", std::strerror(closed.error().code())));
    auto const hash = digest.finish();
    std::string const digits = hex_lower(hash.data(), hash.size()).substr(0, 32);

    {
        auto reader = media::AudioFileReader::open(partial);
        if (!reader) {
            std::string const& why = reader.error().message();
            if (starts_with(why, "Failed to get file metadata: ") || starts_with(why, "Failed to open file: "))
                return utils::Error(fmt::format("Could not open the sound: {}", why.substr(why.find(": ") + 2)));
            if (starts_with(why, "Audio file is empty") || starts_with(why, "No audio data decoded"))
                return utils::Error(std::string(EMPTY_SOUND));
            return utils::Error(std::string(NOT_A_SOUND));
        }
        if (!media::is_stream_rate(reader->sample_rate()))
            return utils::Error(std::string(NOT_A_SOUND));
        std::vector<float> first;
        auto const got = reader->read(first, 1);
        if (!got || *got == 0)
            return utils::Error(std::string(EMPTY_SOUND));
    }

    std::string const stored = "sound-" + digits + "." + *extension;
    fs::path const target = folder / stored;
    std::error_code error;
    if (fs::is_regular_file(fs::symlink_status(target, error))) {
        // The same content came in before: keep that copy.
    } else {
        // Never replaces what lies under the name (a folder, a link): the
        // rename refuses, and the user hears why.
        if (auto renamed = platform::rename_no_replace(partial, target); renamed.is_ok()) {
            guard.disarm();
        } else {
            int const code = renamed.error().code();
            // Another import of the same content got there first.
            if (!(code == EEXIST && fs::is_regular_file(fs::symlink_status(target, error))))
                return utils::Error(fmt::format("Could not save the sound: {}", std::strerror(code)));
        }
    }
    return CustomMoodSound { "custom-" + digits, display_name(picked), stored };
}

} // namespace state
