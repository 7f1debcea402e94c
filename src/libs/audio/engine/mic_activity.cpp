#include "libs/audio/engine/mic_activity.h"

#include "utils/log.h"

namespace libs::audio::engine {

std::optional<bool> MicActivityState::poll(bool setting_on, std::function<bool()> const& in_use)
{
    bool const answer = setting_on && in_use();
    if (answer == m_reported_muted)
        return std::nullopt;
    utils::info("🎙️ [MicActivity] {}", answer ? "Microphone in use, muting" : "Unmuting");
    m_reported_muted = answer;
    return answer;
}

void mic_activity_watcher(CommandSender sender, platform::MicActivityProbe& probe, MicWatcherEnvironment environment)
{
    MicActivityState state;
    auto const in_use = [&] { return probe.microphone_in_use(); };
    while (environment.keep_going()) {
        if (auto muted = state.poll(environment.setting(), in_use))
            sender.send(SetMicMuted { *muted }); // a stopped engine: ignored
        environment.sleep(std::chrono::seconds(1));
    }
}

} // namespace libs::audio::engine
