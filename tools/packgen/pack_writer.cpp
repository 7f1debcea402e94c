#include "pack_writer.h"

#include "wav.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <system_error>

namespace tools::packgen {

namespace {

constexpr std::size_t SAMPLES_PER_MS = SAMPLE_RATE / 1000;
constexpr std::size_t GAP = 10 * SAMPLES_PER_MS;

std::string write_file(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::path temp = path;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out)
            return "cannot write " + temp.string();
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec)
        return "cannot rename " + temp.string() + ": " + ec.message();
    return {};
}

// Appends a slice padded to whole milliseconds, then a silent gap; gives
// the slice's [start, end] in milliseconds.
nlohmann::ordered_json append(Buffer& audio, const Buffer& slice)
{
    const std::size_t start = audio.size();
    audio.insert(audio.end(), slice.begin(), slice.end());
    const std::size_t padded = (slice.size() + SAMPLES_PER_MS - 1) / SAMPLES_PER_MS * SAMPLES_PER_MS;
    audio.resize(start + padded, 0.0f);
    const std::size_t end = audio.size();
    audio.resize(end + GAP, 0.0f);
    return nlohmann::ordered_json::array({ start / SAMPLES_PER_MS, end / SAMPLES_PER_MS });
}

} // namespace

std::string write_pack(const std::filesystem::path& folder, const PackInfo& info, std::vector<NamedSound> sounds,
    PackFigures& figures)
{
    // Loudness: the energy of the first 60 ms (about what the ear sums for
    // a short sound) of the typical press is the same in every pack, so a
    // ringing bell is not three times as loud as a click; yet the presses'
    // peaks stay well up, and nothing may come near full scale. A slice that
    // would come near it at the pack's level (a hard blow is mostly peak) is
    // turned down on its own, with its key's other slice so that the two
    // keep their balance, not the pack with it; the pack's level is found
    // with those keys as they will play.
    constexpr double TYPICAL_RMS = 0.045;
    constexpr double LIMIT = 0.8;
    std::vector<double> energies;
    std::vector<float> peaks;
    for (const NamedSound& s : sounds) {
        const std::size_t head = std::min(s.press.size(), 60 * SAMPLES_PER_MS);
        energies.push_back(rms(std::span<const float>(s.press).first(head)));
        peaks.push_back(std::max(peak(s.press), peak(s.release)));
    }
    if (energies.empty() || *std::max_element(peaks.begin(), peaks.end()) <= 0)
        return "pack " + std::string(info.id) + " is silent";
    const auto typical = [&](double scale) {
        std::vector<double> played;
        for (std::size_t i = 0; i < energies.size(); ++i)
            played.push_back(energies[i] * std::min(scale, LIMIT / std::max(peaks[i], 1e-9f)));
        std::nth_element(played.begin(), played.begin() + static_cast<std::ptrdiff_t>(played.size() / 2), played.end());
        return played[played.size() / 2];
    };
    double scale = 1.0;
    for (int round = 0; round < 12 && typical(scale) > 0; ++round)
        scale *= TYPICAL_RMS / typical(scale);
    std::vector<float> sorted_peaks = peaks;
    std::sort(sorted_peaks.begin(), sorted_peaks.end());
    scale = std::max(scale, 0.25 / sorted_peaks[sorted_peaks.size() * 9 / 10]);
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        const double gain = std::min(scale, LIMIT / std::max(peaks[i], 1e-9f));
        for (Buffer* b : { &sounds[i].press, &sounds[i].release }) {
            for (float& v : *b)
                v = static_cast<float>(v * gain);
        }
    }

    Buffer audio(GAP, 0.0f);
    nlohmann::ordered_json definitions = nlohmann::ordered_json::object();
    figures = {};
    for (const NamedSound& s : sounds) {
        auto press = append(audio, s.press);
        auto release = append(audio, s.release);
        definitions[std::string(s.name)] = { { "timing", { press, release } } };
        figures.press_rms += rms(s.press);
        figures.press_ms += 1000.0 * static_cast<double>(s.press.size()) / SAMPLE_RATE;
        figures.press_centroid += spectral_centroid(s.press);
    }
    const auto count = static_cast<double>(sounds.size());
    figures.press_rms /= count;
    figures.press_ms /= count;
    figures.press_centroid /= count;
    figures.peak = peak(audio);
    figures.seconds = static_cast<double>(audio.size()) / SAMPLE_RATE;

    nlohmann::ordered_json tags = nlohmann::ordered_json::array();
    for (std::string_view tag : info.tags)
        tags.push_back(tag);
    nlohmann::ordered_json config = {
        { "id", info.id },
        { "name", info.name },
        { "description", info.description },
        { "author", "Clackwave" },
        { "version", "1.0.0" },
        { "config_version", "2" },
        { "icon", ICON_FILE },
        { "audio_file", AUDIO_FILE },
        { "license", nullptr },
        { "tags", tags },
        { "created_at", nullptr },
        { "definition_method", "single" },
        { "options", { { "recommended_volume", info.recommended_volume }, { "random_pitch", false } } },
        { "soundpack_type", info.mouse ? "Mouse" : "Keyboard" },
        { "config_version_num", 2 },
        { "definitions", definitions },
    };

    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec)
        return "cannot create " + folder.string() + ": " + ec.message();
    if (auto error = write_file(folder / AUDIO_FILE, encode_wav(audio, SAMPLE_RATE)); !error.empty())
        return error;
    if (auto error = write_file(folder / ICON_FILE, encode_icon_png(info.icon)); !error.empty())
        return error;
    // The config goes last: a pack folder with a config is complete.
    return write_file(folder / "config.json", config.dump(2) + "\n");
}

} // namespace tools::packgen
