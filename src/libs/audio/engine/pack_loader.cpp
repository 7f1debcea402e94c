#include "libs/audio/engine/pack_loader.h"

#include "media/decoder.h"
#include "media/resampler.h"
#include "platform/file.h"
#include "state/soundpack_library/pack_files.h"
#include "utils/log.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>

namespace libs::audio::engine {

using state::soundpack_library::SoundPack;
using state::soundpack_library::SoundpackType;
using utils::Error;
using utils::Result;

SoundpackType kind_of_identifier(std::string_view id)
{
    if (id.starts_with("keyboard/") || id.starts_with("keyboard\\"))
        return SoundpackType::Keyboard;
    if (id.starts_with("mouse/") || id.starts_with("mouse\\"))
        return SoundpackType::Mouse;
    return SoundpackType::Keyboard;
}

namespace {

bool is_blank(std::optional<std::string> const& text)
{
    return !text || std::all_of(text->begin(), text->end(), [](unsigned char c) { return std::isspace(c); });
}

std::string without_dot_slash(std::string name)
{
    while (name.starts_with("./"))
        name.erase(0, 2);
    return name;
}

std::string join_path(std::string const& folder, std::string const& name)
{
    return folder + "/" + without_dot_slash(name);
}

// A pack may only read files inside its own folder.
Result<media::DecodedAudio> decode_in_pack(std::string const& folder, std::string const& path)
{
    if (!state::soundpack_library::resolves_inside(folder, path))
        return Error("the file lies outside the pack folder");
    return media::decode_audio_file(path);
}

Result<std::string> read_config(std::string const& path)
{
    auto text = platform::read_file(path);
    if (text.is_error())
        return Error(std::strerror(text.error().code()));
    return text;
}

struct FileSpan {
    float start_ms = 0.0f;
    float duration_ms = 0.0f;
};

std::optional<std::string> file_of(state::soundpack_library::KeyDefinition const& definition, SoundPack const& pack)
{
    if (!is_blank(definition.audio_file))
        return definition.audio_file;
    if (!is_blank(pack.audio_file))
        return pack.audio_file;
    return std::nullopt;
}

Result<media::DecodedAudio> join_multi_file_pack(std::string const& folder, SoundPack& pack,
    std::optional<std::uint32_t> device_rate)
{
    std::vector<std::string> files;
    for (auto const& [key, definition] : pack.definitions)
        if (auto file = file_of(definition, pack))
            files.push_back(*file);
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
    if (files.empty())
        return Error("The pack names no audio file");

    std::vector<std::pair<std::string, media::DecodedAudio>> decoded;
    for (auto const& file : files) {
        auto audio = decode_in_pack(folder, join_path(folder, file));
        if (audio.is_error()) {
            utils::warn("⚠️  {}: could not load {}: {}", pack.name, file, audio.error().message());
            continue;
        }
        decoded.emplace_back(file, audio.release_value());
    }
    if (decoded.empty())
        return Error("None of the pack's audio files could be loaded");

    media::DecodedAudio joined;
    joined.channels = 1;
    std::uint32_t highest_rate = 0;
    for (auto const& [file, audio] : decoded) {
        joined.channels = std::max(joined.channels, audio.channels);
        highest_rate = std::max(highest_rate, audio.sample_rate);
    }
    joined.sample_rate = device_rate.value_or(highest_rate);

    std::map<std::string, FileSpan> spans;
    for (auto const& [file, audio] : decoded) {
        std::size_t const start_frame = joined.samples.size() / joined.channels;
        auto converted = media::convert_audio_format(audio.samples, audio.channels, audio.sample_rate, joined.channels,
            joined.sample_rate);
        joined.samples.insert(joined.samples.end(), converted.begin(), converted.end());
        std::size_t const end_frame = joined.samples.size() / joined.channels;
        spans[file] = { static_cast<float>(static_cast<double>(start_frame) * 1000.0 / joined.sample_rate),
            static_cast<float>(static_cast<double>(end_frame - start_frame) * 1000.0 / joined.sample_rate) };
    }

    for (auto it = pack.definitions.begin(); it != pack.definitions.end();) {
        auto& definition = it->second;
        auto file = file_of(definition, pack);
        auto span = file ? spans.find(*file) : spans.end();
        if (span == spans.end()) {
            it = pack.definitions.erase(it);
            continue;
        }
        auto const [start_ms, duration_ms] = span->second;
        if (definition.timing.empty())
            definition.timing.emplace_back(0.0f, duration_ms);
        std::vector<std::pair<float, float>> moved;
        for (auto const& [start, end] : definition.timing)
            if (start < duration_ms) // an infinite end stays one: it is no time, and plays nothing
                moved.emplace_back(start + start_ms, (std::isinf(end) ? end : std::min(end, duration_ms)) + start_ms);
        definition.timing = std::move(moved);
        if (definition.timing.empty())
            it = pack.definitions.erase(it);
        else
            ++it;
    }
    return joined;
}

} // namespace

Result<std::pair<media::PackAudio, media::PackAudio>> build_sound_map(std::string const& folder, SoundPack& pack,
    std::optional<std::uint32_t> device_rate)
{
    media::DecodedAudio audio;
    if (pack.definition_method == "multi") {
        audio = TRY(join_multi_file_pack(folder, pack, device_rate));
    } else {
        if (!pack.audio_file)
            return Error("No audio_file field in soundpack config");
        std::string const path = join_path(folder, *pack.audio_file);
        if (!platform::file_status(path))
            return Error(fmt::format("Sound file not found: {}", path));
        auto decoded = decode_in_pack(folder, path);
        if (decoded.is_error())
            return Error(fmt::format("Failed to load audio: {}", decoded.error().message()));
        audio = decoded.release_value();
    }

    media::PackAudio const source = media::make_pack_audio(audio.samples, audio.channels, audio.sample_rate);
    if (!device_rate || *device_rate == source.sample_rate)
        return std::pair { source, source };
    // From the decoded floats, so the rate change adds no second rounding.
    auto const started = std::chrono::steady_clock::now();
    auto converted = media::resample(audio.samples, source.channels, source.sample_rate, *device_rate);
    double const elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
                               .count();
    utils::info("🔁 Resampled soundpack audio {}Hz -> {}Hz in {:.1f}ms", source.sample_rate, *device_rate, elapsed);
    return std::pair { source, media::make_pack_audio(converted, source.channels, *device_rate) };
}

Result<LoadedPack> load_pack(PackKind kind, std::string_view id, std::string const& folder,
    std::string const& config_path, std::optional<std::uint32_t> device_rate)
{
    bool const keyboard = kind == PackKind::Keyboard;
    auto text = read_config(config_path);
    if (text.is_error())
        return Error(fmt::format("Failed to read config: {}", text.error().message()));
    auto parsed = state::soundpack_library::parse_sound_pack(text.value());
    if (parsed.is_error())
        return Error(fmt::format("{}: {}", keyboard ? "Failed to parse V2 soundpack config" : "Failed to parse config",
            parsed.error().message()));
    LoadedPack loaded;
    loaded.pack = parsed.release_value();
    loaded.folder = folder;
    loaded.pack.soundpack_type = kind_of_identifier(id);
    if (keyboard && loaded.pack.soundpack_type == SoundpackType::Mouse)
        return Error("This is a mouse soundpack, not a keyboard soundpack");
    if (!keyboard && loaded.pack.soundpack_type != SoundpackType::Mouse)
        return Error("This is a keyboard soundpack, not a mouse soundpack");

    auto [source, playing] = TRY(build_sound_map(folder, loaded.pack, device_rate));
    loaded.source = std::move(source);
    loaded.playing = std::move(playing);

    for (auto const& [key, definition] : loaded.pack.definitions) {
        std::string name = key;
        if (!keyboard) {
            // Mouse packs written for the keyboard layout name their buttons so.
            if (name == "Escape")
                name = "MouseLeft";
            else if (name == "Digit1")
                name = "MouseRight";
            else if (name == "Digit2")
                name = "MouseMiddle";
        }
        std::vector<media::SoundSegment> segments;
        for (auto const& [start, end] : definition.timing)
            segments.push_back({ start, end });
        loaded.sounds[name] = std::move(segments);
    }
    return loaded;
}

} // namespace libs::audio::engine
