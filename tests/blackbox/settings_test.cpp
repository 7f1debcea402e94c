// The data folder and the settings file from outside: the staged program in a
// temporary copy of the installed layout, run in console mode and ended by
// SIGINT, its files and output inspected afterwards.

#include "blackbox/support/blackbox.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <regex>

namespace fs = std::filesystem;
using blackbox::Layout;
using blackbox::read_file;
using blackbox::run_headless;
using blackbox::write_file;

namespace {

const std::vector<std::string> CONFIG_KEYS = {
    "version",
    "last_updated",
    "commit",
    "keyboard_soundpack",
    "mouse_soundpack",
    "volume",
    "mouse_volume",
    "enable_volume_boost",
    "enable_sound",
    "enable_keyboard_sound",
    "enable_mouse_sound",
    "soundpack_added_at",
    "soundpacks_seen",
    "pinned_soundpacks",
    "selected_audio_device",
    "enabled_keyboards",
    "enabled_mice",
    "theme",
    "custom_css",
    "logo_customization",
    "enable_logo_customization",
    "background_customization",
    "enable_background_customization",
    "active_theme_id",
    "music_player",
    "ambiance_active_sounds",
    "ambiance_global_volume",
    "ambiance_is_muted",
    "ambiance_custom_sounds",
    "auto_start",
    "start_minimized",
    "start_hidden",
    "mute_while_mic_in_use",
    "mute_mood_with_sounds",
    "landscape_mode",
    "floating_dock",
    "play_on_screen_keyboard",
    "auto_update",
    "enable_telemetry",
};

nlohmann::ordered_json read_json(const fs::path& path)
{
    return nlohmann::ordered_json::parse(read_file(path));
}

std::vector<std::string> keys_of(const nlohmann::ordered_json& object)
{
    std::vector<std::string> keys;
    for (auto& item : object.items())
        keys.push_back(item.key());
    return keys;
}

void expect_clean_run(const blackbox::HeadlessRun& run)
{
    EXPECT_TRUE(run.ready) << run.all();
    EXPECT_TRUE(blackbox::ended_cleanly(run.status)) << run.all();
}

struct timespec modified(const fs::path& path)
{
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mtim;
}

bool same_time(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

TEST(Settings, FirstStartCreatesTheDataFolder)
{
    Layout layout;
    auto run = run_headless(layout);
    expect_clean_run(run);

    auto config_path = layout.data_dir() / "config.json";
    ASSERT_TRUE(fs::exists(config_path)) << run.all();
    auto text = read_file(config_path);
    EXPECT_EQ(text.rfind("{\n  \"version\": \"3.5.11\",\n  \"last_updated\": \"", 0), 0u) << text.substr(0, 200);
    EXPECT_EQ(text.back(), '}');
    auto config = read_json(config_path);
    EXPECT_EQ(keys_of(config), CONFIG_KEYS);
    EXPECT_TRUE(config["commit"].is_null());
    EXPECT_TRUE(config["selected_audio_device"].is_null());
    EXPECT_TRUE(config["active_theme_id"].is_null());
    EXPECT_EQ(config["keyboard_soundpack"], "keyboard/eg-oreo");
    EXPECT_EQ(config["mouse_soundpack"], "mouse/ping");
    EXPECT_EQ(config["theme"], nlohmann::ordered_json({ { "BuiltIn", "System" } }));
    EXPECT_TRUE(config["soundpack_added_at"].is_object() && config["soundpack_added_at"].empty());
    EXPECT_TRUE(config["pinned_soundpacks"].is_array() && config["pinned_soundpacks"].empty());
    EXPECT_EQ(config["mute_mood_with_sounds"], true);
    EXPECT_EQ(config["enable_telemetry"], true);
    EXPECT_EQ(config["auto_start"], false);
    EXPECT_NE(text.find("\"ambiance_global_volume\": 0.5,"), std::string::npos);
    EXPECT_NE(text.find("\"volume\": 1.0,"), std::string::npos);

    // The first start reports the missing file on standard error.
    EXPECT_NE(run.err.find("❌ Failed to load config file: could not read '" + config_path.string() + "'"),
        std::string::npos)
        << run.err;

    auto manifest = read_json(layout.data_dir() / "manifest.json");
    EXPECT_EQ(keys_of(manifest), (std::vector<std::string> { "app", "compatibility", "paths", "metadata" }));
    EXPECT_EQ(manifest["app"]["name"], "Clackwave");
    EXPECT_EQ(manifest["metadata"]["platform"], "linux");
    EXPECT_EQ(manifest["compatibility"]["min_os_version"], "Linux");
    EXPECT_EQ(manifest["paths"]["data_dir"], layout.data_dir().string());
    EXPECT_TRUE(manifest["app"]["git_commit"].is_null());

    for (auto kind : { "keyboard", "mouse" }) {
        EXPECT_TRUE(fs::is_directory(layout.user_data_root() / "soundpacks" / kind)) << kind;
        EXPECT_TRUE(fs::is_directory(layout.app_dir() / "soundpacks" / kind)) << kind;
    }
    // A portable copy keeps no settings in the per-user root.
    EXPECT_FALSE(fs::exists(layout.user_data_root() / "data"));
}

TEST(Settings, SecondStartRewritesNothing)
{
    Layout layout;
    expect_clean_run(run_headless(layout));
    auto before = blackbox::snapshot(layout.data_dir());
    auto config_time = modified(layout.data_dir() / "config.json");
    auto manifest_time = modified(layout.data_dir() / "manifest.json");

    auto run = run_headless(layout);
    expect_clean_run(run);
    EXPECT_EQ(blackbox::snapshot(layout.data_dir()), before);
    EXPECT_TRUE(same_time(modified(layout.data_dir() / "config.json"), config_time));
    EXPECT_TRUE(same_time(modified(layout.data_dir() / "manifest.json"), manifest_time));
    EXPECT_EQ(run.err.find("❌ Failed to load config file"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("✅ Loaded app manifest from " + (layout.data_dir() / "manifest.json").string()),
        std::string::npos);
}

TEST(Settings, TempFilesOfCutShortSavesAreClearedAtStart)
{
    Layout layout;
    expect_clean_run(run_headless(layout));
    const auto before = blackbox::snapshot(layout.data_dir());
    // What saves that a crash cut short leave behind, named as this and
    // earlier versions name their temporary files.
    const std::vector<std::string> orphans = { "config.json.26781.tmp", "themes.json.1507.tmp",
        "saved_themes.json.412.7.tmp", "pending-deep-link.99.1.tmp" };
    for (const auto& name : orphans)
        write_file(layout.data_dir() / name, "{\"cut\": ");
    // Not ours: other names, other folders, other kinds of file.
    const std::vector<fs::path> others = { layout.data_dir() / "notes.tmp", layout.data_dir() / "config.json.tmp",
        layout.data_dir() / "config.json.12ab.tmp", layout.data_dir() / "config.json.1.tmp.bak",
        layout.data_dir() / "mood_sounds" / "rain.wav.5.tmp", layout.user_data_root() / "config.json.5.tmp" };
    for (const auto& path : others)
        write_file(path, "keep");
    fs::create_directories(layout.data_dir() / "folder.json.3.tmp");
    fs::create_symlink(layout.data_dir() / "notes.tmp", layout.data_dir() / "link.json.4.tmp");

    expect_clean_run(run_headless(layout));
    for (const auto& name : orphans)
        EXPECT_FALSE(fs::exists(layout.data_dir() / name)) << name;
    for (const auto& path : others)
        EXPECT_EQ(read_file(path), "keep") << path;
    EXPECT_TRUE(fs::is_directory(layout.data_dir() / "folder.json.3.tmp"));
    EXPECT_TRUE(fs::is_symlink(layout.data_dir() / "link.json.4.tmp"));
    // The stores themselves are as they were.
    for (const auto& [name, content] : before)
        EXPECT_EQ(read_file(layout.data_dir() / name), content) << name;
}

TEST(Settings, DamagedFilesAreSetAsideByteForByte)
{
    std::string nested(20000, '[');
    struct Case {
        const char* name;
        std::string content;
        const char* cause;
    } cases[] = {
        { "truncated", "{\n  \"volume\": 0.5,\n  \"mouse_vol", "not valid JSON: " },
        { "not UTF-8", "{\"custom_css\": \"\xff\xfe\"}", "could not read '" },
        { "byte-order mark", "\xEF\xBB\xBF{\"volume\": 0.5}", "not valid JSON: " },
        { "deeply nested", "{\"custom_css\": " + nested, "not valid JSON: " },
        { "huge number", "{\"volume\": 1e999}", "not valid JSON: " },
        { "not an object", "[1, 2, 3]", "config is not a JSON object" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Layout layout;
        auto config_path = layout.data_dir() / "config.json";
        write_file(config_path, c.content);
        auto run = run_headless(layout);
        expect_clean_run(run);
        EXPECT_NE(run.err.find(std::string("❌ Failed to load config file: ") + c.cause), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("   Config path: " + config_path.string()), std::string::npos);
        EXPECT_NE(run.err.find("   Your previous config was kept at: " + config_path.string() + ".corrupt\n"),
            std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find("   Defaults are in use for this session."), std::string::npos);
        EXPECT_EQ(read_file(layout.data_dir() / "config.json.corrupt"), c.content);
        EXPECT_EQ(keys_of(read_json(config_path)), CONFIG_KEYS);
    }
}

TEST(Settings, EverySetAsideKeepsItsOwnCopy)
{
    Layout layout;
    auto config_path = layout.data_dir() / "config.json";
    const char* versions[] = { "first damage", "second damage", "third damage" };
    for (auto content : versions) {
        write_file(config_path, content);
        expect_clean_run(run_headless(layout));
    }
    EXPECT_EQ(read_file(layout.data_dir() / "config.json.corrupt"), "first damage");
    EXPECT_EQ(read_file(layout.data_dir() / "config.json.corrupt.1"), "second damage");
    EXPECT_EQ(read_file(layout.data_dir() / "config.json.corrupt.2"), "third damage");
}

TEST(Settings, UnusableMembersFallBackAloneAndOldValuesAreMigrated)
{
    Layout layout;
    auto config_path = layout.data_dir() / "config.json";
    write_file(config_path, R"({
  "volume": "loud",
  "mouse_volume": 0.25,
  "keyboard_soundpack": "oreo",
  "mouse_soundpack": "test-mouse",
  "selected_audio_device": "output_3",
  "enable_sound": 7,
  "custom_css": "body {}",
  "retired_key": 1
})");
    auto run = run_headless(layout);
    expect_clean_run(run);
    EXPECT_NE(run.err.find("⚠️  Ignoring unusable config entry 'enable_sound', using its default\n"), std::string::npos)
        << run.err;
    // Members are tested in name order.
    EXPECT_LT(run.err.find("entry 'enable_sound'"), run.err.find("entry 'volume'"));
    EXPECT_EQ(run.err.find("retired_key"), std::string::npos);
    EXPECT_NE(run.out.find("🔄 Migrating keyboard soundpack: oreo -> keyboard/eg-oreo"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("🔄 Migrating mouse soundpack: test-mouse -> mouse/ping"), std::string::npos);
    EXPECT_NE(run.out.find("🔄 Dropping index-based audio device output_3: reverting to system default"),
        std::string::npos);

    // The migration saved the record: usable members kept, unusable ones at their defaults.
    auto config = read_json(config_path);
    EXPECT_EQ(keys_of(config), CONFIG_KEYS);
    EXPECT_EQ(config["volume"], 1.0);
    EXPECT_EQ(config["mouse_volume"], 0.25);
    EXPECT_EQ(config["enable_sound"], true);
    EXPECT_EQ(config["custom_css"], "body {}");
    EXPECT_EQ(config["keyboard_soundpack"], "keyboard/eg-oreo");
    EXPECT_EQ(config["mouse_soundpack"], "mouse/ping");
    EXPECT_TRUE(config["selected_audio_device"].is_null());
    EXPECT_FALSE(fs::exists(layout.data_dir() / "config.json.corrupt"));
}

TEST(Settings, AnUnchangedFileWithAnUnusableMemberIsNotRewritten)
{
    Layout layout;
    auto config_path = layout.data_dir() / "config.json";
    const std::string content = "{\"volume\": \"loud\", \"mouse_volume\": 0.25}";
    write_file(config_path, content);
    auto run = run_headless(layout);
    expect_clean_run(run);
    EXPECT_NE(run.err.find("⚠️  Ignoring unusable config entry 'volume', using its default"), std::string::npos)
        << run.err;
    EXPECT_EQ(read_file(config_path), content);
}

TEST(Settings, AnInstalledCopyKeepsItsDataPerUser)
{
    Layout layout;
    write_file(layout.app_dir() / "unins000.exe", "");
    // An earlier portable copy's settings are taken over once.
    write_file(layout.data_dir() / "config.json", "{\"custom_css\": \"from the portable copy\"}");
    write_file(layout.data_dir() / "themes.json", "[]");
    auto run = run_headless(layout);
    expect_clean_run(run);
    auto user_data = layout.user_data_root() / "data";
    EXPECT_NE(
        run.out.find("📦 Migrated 2 settings file(s) from " + layout.data_dir().string() + " to " + user_data.string()),
        std::string::npos)
        << run.out;
    ASSERT_TRUE(fs::exists(user_data / "config.json")) << run.all();
    EXPECT_EQ(read_json(user_data / "config.json")["custom_css"], "from the portable copy");
    EXPECT_TRUE(fs::exists(user_data / "manifest.json"));
    EXPECT_EQ(read_json(user_data / "manifest.json")["paths"]["data_dir"], user_data.string());
    // The portable copy's files stay where they were.
    EXPECT_TRUE(fs::exists(layout.data_dir() / "config.json"));
    EXPECT_FALSE(fs::exists(layout.data_dir() / "manifest.json"));
}

TEST(Settings, TraceFromTheEnvironment)
{
    struct Case {
        const char* value;
        bool on;
    } cases[] = { { "1", true }, { "1 ", false }, { "true", false }, { "01", false } };
    for (auto& c : cases) {
        SCOPED_TRACE(c.value);
        Layout layout;
        auto run = run_headless(layout, { { "CLACKWAVE_TRACE", c.value } });
        expect_clean_run(run);
        std::smatch found;
        bool header = std::regex_search(run.err, found,
            std::regex("🔬 \\[trace\\] CLACKWAVE_TRACE=1 - per-keystroke timings below; detail log: (\\S+)\n"));
        EXPECT_EQ(header, c.on) << run.err;
        if (!c.on)
            continue;
        EXPECT_NE(run.err.find("🔬 [trace] columns: total = worker->ui_write. A hop over 50ms is marked <== SLOW\n"),
            std::string::npos);
        fs::path detail = found[1].str();
        EXPECT_EQ(detail.parent_path(), layout.runtime_dir() / "clackwave");
        EXPECT_TRUE(std::regex_match(detail.filename().string(), std::regex(R"(clackwave-trace-\d+\.log)")));
        struct stat info {};
        ASSERT_EQ(::stat(detail.c_str(), &info), 0) << detail;
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        // The header lines are console-only; the trace started nothing else on standard output.
        EXPECT_EQ(run.out.find("[trace]"), std::string::npos);
    }
}

TEST(Settings, AutoStartFollowsTheAutostartFile)
{
    struct Case {
        const char* name;
        bool stored;
        bool file_names_us;
        const char* line; // none when nothing is to change
    } cases[] = {
        { "registered, stored off", false, true, "🔄 Syncing auto_start config with registry: false -> true" },
        { "not registered, stored on", true, false, "🔄 Syncing auto_start config with registry: true -> false" },
        { "registered, stored on", true, true, nullptr },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Layout layout;
        auto config_path = layout.data_dir() / "config.json";
        const std::string content = std::string("{\"auto_start\": ") + (c.stored ? "true" : "false") + "}";
        write_file(config_path, content);
        auto exe = fs::canonical(layout.executable());
        // Another program's entry does not count.
        write_file(layout.xdg_config_home() / "autostart" / "clackwave.desktop",
            "[Desktop Entry]\nType=Application\nExec=\"" + (c.file_names_us ? exe.string() : "/opt/other/clackwave")
                + "\" --minimized\n");
        auto run = run_headless(layout);
        expect_clean_run(run);
        if (!c.line) {
            EXPECT_EQ(run.out.find("Syncing auto_start"), std::string::npos) << run.out;
            EXPECT_EQ(read_file(config_path), content);
            continue;
        }
        EXPECT_NE(run.out.find(std::string(c.line) + "\n"), std::string::npos) << run.out;
        EXPECT_EQ(read_json(config_path)["auto_start"], c.file_names_us);
    }
}
