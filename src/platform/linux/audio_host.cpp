// The program's side of the sound module: opened by the first use of sound
// output or the microphone watcher, which only console and windowed mode make.
#include "platform/linux/audio_module/audio_module.h"
#include "platform/module.h"

namespace platform {

namespace {

utils::Result<const audio_module::Functions*> functions()
{
    return module_table<audio_module::Functions>(audio_module::MODULE_FILE, audio_module::ENTRY);
}

// Without the module there is no sound: every request fails with the reason.
class MissingAudioHost final : public AudioHost {
public:
    explicit MissingAudioHost(std::string reason) : m_reason("sound output module: " + std::move(reason)) {}

    utils::Result<std::vector<std::string>> output_devices() override { return utils::Error(m_reason); }
    utils::Result<std::vector<std::string>> input_devices() override { return utils::Error(m_reason); }
    std::optional<std::string> default_output() override { return std::nullopt; }
    std::optional<std::string> default_input() override { return std::nullopt; }
    std::optional<std::uint32_t> output_rate(const std::optional<std::string>&) override { return std::nullopt; }
    utils::Result<std::unique_ptr<AudioStream>> open_output(const std::optional<std::string>&, std::uint32_t,
        AudioRenderer&, StreamLatency) override
    {
        return utils::Error(m_reason);
    }

private:
    std::string m_reason;
};

class SilentMicProbe final : public MicActivityProbe {
public:
    bool microphone_in_use() override { return false; }
};

} // namespace

AudioHost& system_audio_host()
{
    auto loaded = functions();
    if (loaded.is_ok())
        return loaded.value()->host();
    static MissingAudioHost missing(loaded.error().message());
    return missing;
}

std::unique_ptr<MicActivityProbe> create_mic_activity_probe()
{
    auto loaded = functions();
    if (loaded.is_ok())
        return loaded.value()->create_mic_activity_probe();
    return std::make_unique<SilentMicProbe>();
}

} // namespace platform
