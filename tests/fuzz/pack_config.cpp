// A pack's config.json: any text, read by the pack reader, judged by the
// validator and loaded the way the engine loads a pack (over a short sound
// file of its own, the joined files of a multi-file pack included).

#include "fuzz_support.h"
#include "libs/audio/engine/pack_loader.h"
#include "state/soundpack_library/sound_pack.h"
#include "state/soundpack_validator.h"
#include "support/wav.h"
#include "utils/json/json.h"

using namespace libs::audio::engine;

namespace {

// The pack folder and its sounds stay; only config.json changes.
const fuzz::fs::path& pack_folder()
{
    static const fuzz::fs::path folder = [] {
        auto folder = fuzz::fresh_folder("pack");
        for (const char* name : { "sound.wav", "a.wav", "b.wav" })
            test::write_wav_pcm16(folder / name, test::sine16(440, 0.5, 8000, 800, 1), 1, 8000);
        return folder;
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text = fuzz::text_of(data, size);
    (void)state::soundpack_library::parse_sound_pack(text);
    if (auto parsed = utils::json::parse(text); parsed.is_ok())
        (void)state::classify_soundpack_config(*parsed);

    const auto& folder = pack_folder();
    std::string const config = (folder / "config.json").string();
    test::write_file(config, text);
    (void)state::validate_soundpack_config(config);
    auto before = fuzz::entries_below(folder);
    for (PackKind kind : { PackKind::Keyboard, PackKind::Mouse }) {
        auto loaded = load_pack(kind, kind == PackKind::Keyboard ? "keyboard/p" : "mouse/p", folder.string(), config,
            48000);
        if (loaded.is_ok())
            fuzz::check(loaded->playing.sample_rate == 48000, "a loaded pack plays at the device rate");
    }
    fuzz::check(fuzz::entries_below(folder) == before, "loading a pack writes nothing into its folder");
    return 0;
}
