// A first-format pack config: any text, converted in place in a pack folder
// with a few short sound files. Nothing is written outside the folder, and a
// conversion that succeeds on a config whose copied fields are well formed
// (text id and name, ...) gives a config the second-format reader takes.

#include "fuzz_support.h"
#include "state/config_converter.h"
#include "state/soundpack_library/sound_pack.h"
#include "state/soundpack_validator.h"
#include "support/wav.h"
#include "utils/json/json.h"

namespace {

// Short sounds in two formats, as a multi-file pack names them.
void write_sounds(const fuzz::fs::path& folder)
{
    test::write_wav_pcm16(folder / "sound.wav", test::sine16(440, 0.5, 8000, 400, 1), 1, 8000);
    test::write_wav_pcm16(folder / "1.wav", test::sine16(440, 0.5, 16000, 300, 2), 2, 16000);
    test::write_wav_pcm16(folder / "2.wav", test::sine16(440, 0.5, 8000, 200, 1), 1, 8000);
}

// The fields the converter copies as they stand are what the second format
// wants: id and name texts, the others texts or absent, tags a list of texts.
bool copied_fields_well_formed(std::string_view text)
{
    auto parsed = utils::json::parse(text);
    if (parsed.is_error() || !parsed->is_object())
        return false;
    auto const config = parsed->canonical();
    for (const char* key : { "id", "name", "description", "author", "version", "icon" }) {
        const auto* value = config.find(key);
        bool const required = std::string_view(key) == "id" || std::string_view(key) == "name";
        if (value ? !value->is_string() : required)
            return false;
    }
    if (const auto* tags = config.find("tags")) {
        if (!tags->is_array())
            return false;
        for (const auto& tag : tags->items())
            if (!tag.is_string())
                return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    bool const mouse = data[0] & 1;
    std::string_view text = fuzz::text_of(data + 1, size - 1);

    auto work = fuzz::fresh_folder("convert");
    auto folder = work / "pack";
    fuzz::fs::create_directories(folder);
    write_sounds(folder);
    std::string const config = (folder / "config.json").string();
    test::write_file(config, text);

    auto converted = state::convert_v1_to_v2(config, config, folder.string(), mouse);
    for (auto const& entry : fuzz::entries_below(work))
        fuzz::check(entry == "pack" || entry.starts_with("pack/"), "conversion writes only inside the pack folder");
    if (converted.is_ok() && copied_fields_well_formed(text)) {
        auto pack = state::soundpack_library::parse_sound_pack(test::read_file(config));
        if (pack.is_error())
            fuzz::broken_rule("a converted config reads as a second-format pack: " + pack.error().message());
        (void)state::validate_soundpack_config(config);
    }
    (void)state::convert_pack_config_file(config);
    return 0;
}
