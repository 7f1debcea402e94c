#pragma once
// Import of the user's own mood sounds: a picked audio file is copied into
// the mood_sounds folder of the data folder under a name drawn from its
// content ("sound-" + 32 hex digits of its SHA-256 + "." + its extension),
// proven to decode, and described as the record the settings keep.
//
// Blocking (it copies and decodes); run it off the interface thread. It takes
// no lock and touches nothing shared but the folder. Every failure leaves no
// file of its own behind and comes back as the sentence the user sees.

#include "state/ambiance.h"
#include "utils/result.h"

#include <filesystem>

namespace state {

utils::Result<CustomMoodSound> import_mood_sound(const std::filesystem::path& picked);
// The same into any folder.
utils::Result<CustomMoodSound> import_mood_sound_into(const std::filesystem::path& picked,
    const std::filesystem::path& folder);

} // namespace state
