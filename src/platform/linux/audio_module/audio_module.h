#pragma once
// Sound output (SDL2) and the microphone watcher (libpulse) live in a private
// module, so the input worker, which plays nothing, never maps them.

#include "platform/audio_output.h"
#include "platform/mic_activity.h"

#include <memory>

namespace platform::audio_module {

inline constexpr char MODULE_FILE[] = "libclackwave-audio.so";
inline constexpr char ENTRY[] = "clackwave_audio_module";

struct Functions {
    AudioHost& (*host)();
    std::unique_ptr<MicActivityProbe> (*create_mic_activity_probe)();
};

// Inside the module.
AudioHost& sdl_audio_host();
std::unique_ptr<MicActivityProbe> create_pulse_mic_activity_probe();

} // namespace platform::audio_module

extern "C" const platform::audio_module::Functions* clackwave_audio_module();
