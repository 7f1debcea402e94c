// Sound packs from outside: the staged program started (windowed start-up,
// ended once its pack steps are done) over a layout holding first-format
// packs, a damaged pack and the previous generation's pack archives; the
// pack folders, the pack cache and the output inspected afterwards.

#include "blackbox/support/blackbox.h"
#include "state/soundpack_library/pack_test_util.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;
using blackbox::Layout;
using blackbox::read_file;
using blackbox::write_file;
using nlohmann::ordered_json;
using test::make_zip;
using test::wav_file;

namespace {

std::vector<std::string> keys_of(const ordered_json& object)
{
    std::vector<std::string> keys;
    for (auto& item : object.items())
        keys.push_back(item.key());
    return keys;
}

fs::path custom_keyboard(const Layout& layout)
{
    return layout.user_data_root() / "soundpacks" / "keyboard";
}

} // namespace

TEST(PacksBlackbox, FirstFormatPacksAreConvertedAndCached)
{
    Layout layout;
    const std::string single
        = R"({"id": "old", "name": "Old", "author": "a", "sound": "s.ogg", "defines": {"28": [120, 80], "57": [0, 50]}})";
    write_file(custom_keyboard(layout) / "old/config.json", single);
    const std::string multi
        = R"({"id": "multi", "name": "Multi", "author": "a", "key_define_type": "multi", "sound": "", "defines": {"30": "a.wav", "31": "b.wav"}})";
    write_file(custom_keyboard(layout) / "multi/config.json", multi);
    write_file(custom_keyboard(layout) / "multi/a.wav", wav_file(48000, 2, 24000));
    write_file(custom_keyboard(layout) / "multi/b.wav", wav_file(48000, 2, 24000));
    write_file(custom_keyboard(layout) / "broken/config.json", "{ not json");

    auto run = blackbox::run_windowed_start(layout);

    auto old = ordered_json::parse(read_file(custom_keyboard(layout) / "old/config.json"));
    EXPECT_EQ(read_file(custom_keyboard(layout) / "old/config.json.v1.backup"), single);
    EXPECT_EQ(keys_of(old),
        (std::vector<std::string> { "audio_file", "author", "config_version", "created_at", "definition_method",
            "definitions", "id", "name", "options", "v1_conversion" }));
    EXPECT_EQ(old["config_version"], "2");
    EXPECT_EQ(old["v1_conversion"], 2);
    EXPECT_EQ(old["definitions"]["Enter"]["timing"].dump(), "[[120.0,200.0]]");
    EXPECT_EQ(old["definitions"]["Space"]["timing"].dump(), "[[0.0,50.0]]");

    auto joined = ordered_json::parse(read_file(custom_keyboard(layout) / "multi/config.json"));
    EXPECT_EQ(joined["audio_file"], "concatenated_audio.wav");
    EXPECT_EQ(joined["definitions"]["KeyA"]["timing"].dump(), "[[0.0,500.0]]");
    EXPECT_EQ(joined["definitions"]["KeyS"]["timing"].dump(), "[[500.0,1000.0]]");
    EXPECT_EQ(fs::file_size(custom_keyboard(layout) / "multi/concatenated_audio.wav"), 44u + 96000u * 2);

    auto cache = ordered_json::parse(read_file(layout.data_dir() / "soundpack_cache.json"));
    EXPECT_EQ(keys_of(cache), (std::vector<std::string> { "soundpacks", "last_scan", "cache_version", "count" }));
    const auto& packs = cache["soundpacks"];
    for (const char* id : { "keyboard/old", "keyboard/multi" }) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(packs.contains(id));
        EXPECT_EQ(keys_of(packs[id]),
            (std::vector<std::string> { "id", "name", "author", "description", "version", "tags", "icon",
                "soundpack_type", "folder_path", "last_modified", "last_accessed", "config_version", "is_valid_v2",
                "validation_status", "can_be_converted", "last_error" }));
        EXPECT_EQ(packs[id]["validation_status"], "valid");
        EXPECT_EQ(packs[id]["soundpack_type"], "Keyboard");
    }
    ASSERT_TRUE(packs.contains("keyboard/broken"));
    EXPECT_EQ(packs["keyboard/broken"]["validation_status"], "error");
    EXPECT_EQ(packs["keyboard/broken"]["name"], "Error: broken");
    EXPECT_TRUE(packs["keyboard/broken"]["last_error"].get<std::string>().starts_with("Failed to parse config: "));
    // The built-in packs are there too, with their metadata.
    EXPECT_TRUE(packs.contains("keyboard/eg-oreo"));
    EXPECT_TRUE(packs.contains("mouse/ping"));
    EXPECT_EQ(packs["mouse/ping"]["soundpack_type"], "Mouse");
    EXPECT_EQ(cache["count"]["keyboard"].get<int>() + cache["count"]["mouse"].get<int>(), int(packs.size()));
    EXPECT_NE(run.out.find("✅ Successfully converted V1 to V2 config"), std::string::npos) << run.out;
}

TEST(PacksBlackbox, PreviousGenerationArchivesInstallOnce)
{
    Layout layout;
    auto source = layout.home() / "clackwave_custom";
    fs::create_directories(source);
    for (const char* method : { "store", "deflate", "bzip2", "lzma", "zstd", "xz" }) {
        SCOPED_TRACE(method);
        std::string id = std::string("pack-") + method;
        make_zip(source / (id + ".zip"), method,
            nlohmann::json::array(
                { { { "name", id + "/config.json" },
                      { "text", R"({"id": ")" + id + R"(", "name": "P", "author": "a", "definitions": {}})" } },
                    { { "name", id + "/click.wav" }, { "text", "RIFF " + id } } }));
    }
    make_zip(source / "clash.zip", "deflate",
        nlohmann::json::array({ { { "name", "config.json" }, { "text", R"({"id": "eg-oreo"})" } } }));
    make_zip(source / "traversal.zip", "deflate",
        nlohmann::json::array({ { { "name", "config.json" }, { "text", R"({"id": "sneaky"})" } },
            { { "name", "../../evil.wav" }, { "text", "x" } } }));

    auto run = blackbox::run_windowed_start(layout);

    for (const char* method : { "store", "deflate", "bzip2", "lzma", "zstd", "xz" }) {
        SCOPED_TRACE(method);
        std::string id = std::string("pack-") + method;
        EXPECT_EQ(read_file(custom_keyboard(layout) / id / "click.wav"), "RIFF " + id);
        EXPECT_TRUE(fs::exists(custom_keyboard(layout) / id / "config.json"));
    }
    EXPECT_FALSE(fs::exists(custom_keyboard(layout) / "eg-oreo"));
    EXPECT_FALSE(fs::exists(custom_keyboard(layout) / "sneaky"));
    EXPECT_FALSE(fs::exists(layout.root() / "evil.wav"));
    EXPECT_NE(run.err.find("The ID 'eg-oreo' belongs to a sound pack that ships with Clackwave (keyboard/eg-oreo)."),
        std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("The ZIP contains a file with a name that cannot be used: '../../evil.wav'"),
        std::string::npos)
        << run.err;
    EXPECT_NE(run.out.find("📦 Brought over 6 sound pack(s) from Clackwave 2"), std::string::npos) << run.out;
    EXPECT_TRUE(fs::exists(layout.data_dir() / "clackwave2-home-packs-imported"));

    auto cache = ordered_json::parse(read_file(layout.data_dir() / "soundpack_cache.json"));
    EXPECT_TRUE(cache["soundpacks"].contains("keyboard/pack-zstd"));
    auto settings = ordered_json::parse(read_file(layout.data_dir() / "config.json"));
    EXPECT_TRUE(settings["soundpack_added_at"].contains("keyboard/pack-xz"));

    // The marker keeps a second start from importing again.
    auto again = blackbox::run_windowed_start(layout);
    EXPECT_EQ(again.out.find("Brought over"), std::string::npos);
}
