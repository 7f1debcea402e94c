#include "platform/linux/audio_module/audio_module.h"

extern "C" __attribute__((visibility("default"))) const platform::audio_module::Functions* clackwave_audio_module()
{
    static constexpr platform::audio_module::Functions functions {
        &platform::audio_module::sdl_audio_host,
        &platform::audio_module::create_pulse_mic_activity_probe,
    };
    return &functions;
}
