#pragma once
// The program's one mood record and its controls: the record of
// state/ambiance.h tied to the settings, the engine's sound-muted flag and
// the program's folders, and the mood player thread it sends to. Any thread
// may call the controls.

#include "state/ambiance.h"

#include <optional>
#include <string>

namespace libs::mood {

// The program's mood record, on the settings, the engine's sound-muted flag
// and the program's folders.
state::Ambiance& global_ambiance();
// Start-up of the mood player, windowed mode only and before the engine
// starts: the command channel and its sender, the mute-with-sounds flag from
// the settings, the record, the engine's mute listener, and the player
// thread on the settings' device.
void start_mood_player();
void set_ambiance_sender(state::AmbianceSender sender);
void set_mute_mood_with_sounds(bool on);

void init_state();
void toggle_mood_mute();
void toggle_playing();
bool toggle_sound(const std::string& id);
void set_sound_volume(const std::string& id, float volume);
void set_global_volume(float percent);
void save_to_config();
void sync_mood_with_sound_mute();
bool add_custom_sound(const state::CustomMoodSound& sound);
void remove_custom_sound(const std::string& id);
void switch_device(const std::optional<std::string>& device);
std::optional<state::Ambiance::MuteState> mood_mute_state();
std::optional<state::AmbianceState> snapshot();
void send_ambiance_command(state::AmbianceCommand command);

} // namespace libs::mood
