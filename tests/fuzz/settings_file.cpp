// The settings file: any bytes as config.json. A file that is not a JSON
// object is damaged and must survive, set aside; whatever loads must save
// and load again to the same settings.

#include "fuzz_support.h"
#include "state/config_file.h"
#include "utils/json/json.h"
#include "utils/text.h"

using state::ConfigFile;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view bytes = fuzz::text_of(data, size);
    auto folder = fuzz::fresh_folder("data");
    test::write_file(folder / "config.json", bytes);

    bool damaged = !utils::is_valid_utf8(bytes);
    if (!damaged) {
        auto parsed = utils::json::parse(bytes);
        damaged = parsed.is_error() || !parsed->is_object();
    }

    ConfigFile file(folder, nullptr);
    auto config = file.load();
    if (damaged) {
        bool kept = false;
        for (auto const& entry : fuzz::entries_below(folder))
            kept = kept || (entry != "config.json" && test::read_file(folder / entry) == bytes);
        fuzz::check(kept, "a damaged settings file is set aside whole");
    }

    std::string const text = utils::json::to_pretty_string(config.serialize());
    fuzz::check(!file.save(config).is_error(), "loaded settings can be saved");
    auto again = ConfigFile(folder, nullptr).load();
    fuzz::check(utils::json::to_pretty_string(again.serialize()) == text, "saved settings load as they were");
    return 0;
}
