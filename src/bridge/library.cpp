// library.*: a pack of the online library looked up, offered and installed.
// The lookups run on job threads, the download with its install on a
// transfer thread; the checked record of each lookup is kept by the library
// flows until its install.
#include "bridge/bridge.h"
#include "bridge/library_records.h"

#include "libs/audio/engine/engine.h"
#include "libs/audio/soundpack_reload.h"
#include "libs/online/library_flows.h"
#include "libs/shell/deep_link.h"
#include "state/app.h"

namespace bridge::library {

namespace {

// Every pack the engine plays is reloaded, so an updated pack in use is heard
// at once; then the lists follow the new pack.
void after_install()
{
    if (auto sender = libs::audio::engine::try_audio_engine_sender())
        libs::audio::reload_current_soundpacks(*sender);
    state::trigger_cache_refresh();
}

} // namespace

void lookup_pack(WindowedApp& app, const PackIdParams& params, Done done)
{
    const std::string& id = params.pack_id;
    if (!libs::shell::is_valid_library_id(id, "kx-"))
        return done(utils::Error("This is not a sound pack of the library."));
    answer_after_job<libs::online::PackOffer>(
        app, std::move(done),
        [id] { return libs::online::look_up_pack(libs::online::LibraryFlowContext::process(after_install), id); },
        [id](utils::Result<libs::online::PackOffer> offer) -> utils::Result<Value> {
            if (offer.is_error())
                return offer.release_error();
            auto out = Value::object();
            out.set("pack", bridge::pack_value(offer->pack));
            out.set("install_state", bridge::install_state_value(offer->installed));
            libs::online::looked_up_packs().keep(id, std::move(offer->pack));
            return out;
        });
}

void install_pack(WindowedApp& app, const PackIdParams& params, Done done)
{
    auto pack = libs::online::looked_up_packs().take(params.pack_id);
    if (!pack)
        return done(utils::Error("This sound pack is no longer offered. Open its link again."));
    answer_after_transfer<state::soundpack_library::InstalledPack>(
        app, std::move(done),
        [pack = std::move(*pack)] {
            return libs::online::install_library_pack(libs::online::LibraryFlowContext::process(after_install), pack);
        },
        [](utils::Result<state::soundpack_library::InstalledPack> installed) -> utils::Result<Value> {
            if (installed.is_error())
                return installed.release_error();
            auto out = Value::object();
            out.set("name", installed->name);
            return out;
        },
        "The install stopped unexpectedly.");
}

} // namespace bridge::library
