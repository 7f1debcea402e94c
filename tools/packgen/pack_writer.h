#pragma once
// Lays the sounds of one pack end to end in a single WAV file and writes the
// pack's config.json (second format, one segment pair per name).

#include "icon.h"
#include "synth.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tools::packgen {

struct PackInfo {
    std::string_view id;
    std::string_view name;
    std::string_view description;
    std::vector<std::string_view> tags;
    bool mouse = false;
    double recommended_volume = 1.0;
    IconStyle icon;
};

struct NamedSound {
    std::string_view name;
    Buffer press;
    Buffer release;
};

inline constexpr std::string_view AUDIO_FILE = "sound.wav";
inline constexpr std::string_view ICON_FILE = "icon.png";

// Figures of a written pack, for the generator's report.
struct PackFigures {
    double seconds = 0;        // length of the audio file
    float peak = 0;            // over the whole file
    double press_rms = 0;      // mean RMS of the press slices
    double press_ms = 0;       // mean press slice length
    double press_centroid = 0; // mean spectral centroid of the press slices
};

// Scales the pack to a common loudness, writes `<folder>/sound.wav`,
// `<folder>/icon.png` and `<folder>/config.json` (each through a temporary
// file and a rename) and returns the figures, or an error text.
std::string write_pack(const std::filesystem::path& folder, const PackInfo& info, std::vector<NamedSound> sounds,
    PackFigures& figures);

} // namespace tools::packgen
