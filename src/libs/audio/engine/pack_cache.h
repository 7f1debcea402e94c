#pragma once
// Keeps the pack cache in step with what the engine found when it loaded a
// pack: a loaded pack's entry is rebuilt from its configuration, a failed
// load is written into its entry. Engine thread; each call loads, changes and
// saves the whole cache file (no lock: the last writer wins).

#include "state/soundpack_library/soundpack_cache.h"

#include <string>

namespace libs::audio::engine {

void build_pack_metadata(std::string const& folder, state::soundpack_library::SoundPack const& pack,
    std::string const& id, state::soundpack_library::PackRoots const& roots);
void record_pack_load_error(std::string const& id, std::string const& error,
    state::soundpack_library::PackRoots const& roots);

// The pack's folder relative to the built-in or custom root ("mouse/clicky").
std::string relative_pack_folder(std::string const& folder, state::soundpack_library::PackRoots const& roots);

} // namespace libs::audio::engine
