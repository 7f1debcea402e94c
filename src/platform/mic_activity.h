#pragma once
// Whether some other program is recording from a microphone right now.
//
// On Linux this asks the PulseAudio (or PipeWire-Pulse) server: a recording
// stream that is not corked, on a source that is not a sink's monitor, owned
// by another process, means "in use". When the server is not there the
// answer is "no" and the next question tries to connect again. One probe
// belongs to one thread.

#include <memory>

namespace platform {

class MicActivityProbe {
public:
    virtual ~MicActivityProbe() = default;
    virtual bool microphone_in_use() = 0;
};

std::unique_ptr<MicActivityProbe> create_mic_activity_probe();

} // namespace platform
