#include "state/paths.h"

#include "support/temp_dir.h"
#include "utils/log_buffer.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace fs = std::filesystem;
using test::TempDir;
using test::write_file;

namespace {

// The text of the most recent ring line, without its time stamp.
std::string last_log_line()
{
    auto lines = utils::lines_from(1);
    return lines.empty() ? std::string() : lines.back().substr(13);
}

bool logged_since(std::uint64_t generation, std::string_view text)
{
    auto count = utils::LOG_GENERATION.load() - generation;
    for (auto& line : utils::lines_from(count * 4)) {
        if (line.find(text) != std::string::npos)
            return true;
    }
    return false;
}

} // namespace

TEST(Paths, AppRoot)
{
    TempDir dir;
    fs::create_directories(dir / "Demo.app/Contents/MacOS");
    fs::create_directories(dir / "Demo.app/contents/MacOS");
    struct Case {
        std::optional<fs::path> exe;
        std::optional<fs::path> cwd;
        fs::path root;
        const char* line;
    } cases[] = {
        { "/home/u/proj/target/dx/app/clackwave", "/work", "/work", "📂 App root (dev mode - from cwd): /work" },
        { "/proj/target\\dx\\clackwave", std::nullopt, ".", "📂 App root (dev mode - from cwd): ." },
        { "/home/u/target/dxy/clackwave", "/work", "/home/u/target/dxy", "📂 App root (from exe): /home/u/target/dxy" },
        { dir / "Demo.app/Contents/MacOS/clackwave", "/work", dir / "Demo.app/Contents/Resources",
            "📂 App root (macOS bundle): " },
        { dir / "Demo.app/contents/MacOS/clackwave", "/work", dir / "Demo.app/contents/MacOS",
            "📂 App root (from exe): " },
        { std::nullopt, "/work", "/work", "📂 App root (fallback - from cwd): /work" },
        { fs::path("clackwave"), std::nullopt, ".", "📂 App root (fallback - from cwd): ." },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.exe ? c.exe->string() : "no executable");
        EXPECT_EQ(state::compute_app_root({ c.exe, c.cwd }), c.root);
        EXPECT_EQ(last_log_line().rfind(c.line, 0), 0u) << last_log_line();
    }
}

TEST(Paths, UserDataRoot)
{
    struct Case {
        std::optional<fs::path> home;
        std::optional<std::string> xdg;
        fs::path expected;
    } cases[] = {
        { "/home/u", "/data/xdg", "/data/xdg/Clackwave" },
        { "/home/u", "relative/xdg", "/home/u/.local/share/Clackwave" },
        { "/home/u", "", "/home/u/.local/share/Clackwave" },
        { "/home/u", std::nullopt, "/home/u/.local/share/Clackwave" },
        { std::nullopt, std::nullopt, "/app/data" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.expected.string());
        EXPECT_EQ(state::compute_user_data_root({ c.home, c.xdg }, "/app"), c.expected);
    }
}

TEST(Paths, InstalledCopyTests)
{
    TempDir dir;
    write_file(dir / "installed/unins000.exe", "");
    fs::create_directories(dir / "folder/unins000.exe");
    fs::create_directories(dir / "opt/usr/bin");
    EXPECT_TRUE(state::is_installed_with_uninstaller(dir / "installed/clackwave"));
    EXPECT_FALSE(state::is_installed_with_uninstaller(dir / "folder/clackwave"));
    EXPECT_FALSE(state::is_installed_with_uninstaller("clackwave"));

    EXPECT_EQ(state::usr_prefix_of_exe(dir / "opt/usr/bin/clackwave"), dir / "opt");
    EXPECT_EQ(state::usr_prefix_of_exe("/usr/bin/clackwave"), std::nullopt);
    EXPECT_EQ(state::usr_prefix_of_exe(dir / "missing/usr/bin/clackwave"), std::nullopt);
    EXPECT_EQ(state::usr_prefix_of_exe(dir / "opt/usr/sbin/clackwave"), std::nullopt);

    struct Case {
        fs::path exe;
        bool system;
    } cases[] = {
        { "/usr/bin/clackwave", true },
        { "/usr/local/bin/clackwave", true },
        { dir / "opt/usr/bin/clackwave", true },
        { "/usr/lib/clackwave/clackwave", true },
        { "/usr/games/clackwave", false },
        { "/home/u/clackwave/clackwave", false },
        { "clackwave", false },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.exe.string());
        EXPECT_EQ(state::is_system_install(c.exe), c.system);
    }
}

TEST(Paths, ThePackagesProgramIsStartedThroughItsLink)
{
    struct Case {
        fs::path exe;
        bool package;
        fs::path launched;
    } cases[] = {
        { "/usr/lib/clackwave/clackwave", true, "/usr/bin/clackwave" },
        // Only directly in the package's folder.
        { "/usr/lib/clackwave/lib/clackwave/clackwave", false, "/usr/lib/clackwave/lib/clackwave/clackwave" },
        { "/opt/x/usr/lib/clackwave/clackwave", false, "/opt/x/usr/lib/clackwave/clackwave" },
        { "/usr/lib/Clackwave/clackwave", false, "/usr/lib/Clackwave/clackwave" },
        { "/usr/bin/clackwave", false, "/usr/bin/clackwave" },
        { "/home/u/cw/clackwave", false, "/home/u/cw/clackwave" },
        { "clackwave", false, "clackwave" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.exe.string());
        EXPECT_EQ(state::is_package_install(c.exe), c.package);
        EXPECT_EQ(state::launch_program(c.exe), c.launched);
    }
}

TEST(Paths, DataDirOfPortableAndInstalledCopies)
{
    TempDir dir;
    auto user_root = [&] { return dir / "user"; };
    write_file(dir / "portable/clackwave", "");
    EXPECT_EQ(state::compute_data_dir(dir / "portable/clackwave", dir / "portable", user_root), dir / "portable/data");
    EXPECT_EQ(state::compute_data_dir(std::nullopt, dir / "portable", user_root), dir / "portable/data");

    write_file(dir / "app/unins000.exe", "");
    write_file(dir / "app/data/config.json", "{}");
    write_file(dir / "app/data/themes.json", "[]");
    write_file(dir / "app/data/mood_sounds/rain.mp3", "x");
    EXPECT_EQ(state::compute_data_dir(dir / "app/clackwave", dir / "app", user_root), dir / "user/data");
    EXPECT_EQ(test::read_file(dir / "user/data/config.json"), "{}");
    EXPECT_TRUE(fs::exists(dir / "user/data/themes.json"));
    EXPECT_FALSE(fs::exists(dir / "user/data/mood_sounds"));

    // The package keeps its data per user.
    EXPECT_EQ(state::compute_data_dir("/usr/lib/clackwave/clackwave", "/usr/lib/clackwave", user_root),
        dir / "user/data");
}

TEST(Paths, OneTimeCopyNeverOverwrites)
{
    TempDir dir;
    write_file(dir / "old/config.json", "old config");
    write_file(dir / "old/themes.json", "old themes");
    write_file(dir / "old/saved_themes.json", "old saved");
    write_file(dir / "old/downloads/pack.zip", "zip");
    write_file(dir / "new/themes.json", "new themes");

    auto generation = utils::LOG_GENERATION.load();
    state::migrate_data_dir(dir / "old", dir / "new");
    EXPECT_EQ(test::read_file(dir / "new/config.json"), "old config");
    EXPECT_EQ(test::read_file(dir / "new/themes.json"), "new themes");
    EXPECT_EQ(test::read_file(dir / "new/saved_themes.json"), "old saved");
    EXPECT_FALSE(fs::exists(dir / "new/downloads"));
    EXPECT_TRUE(logged_since(generation,
        fmt::format("📦 Migrated 2 settings file(s) from {} to {}", (dir / "old").string(), (dir / "new").string())));
    EXPECT_EQ(test::read_file(dir / "old/config.json"), "old config");

    // Once the new folder has settings, nothing more is copied.
    write_file(dir / "old/owned-images.json", "owned");
    state::migrate_data_dir(dir / "old", dir / "new");
    EXPECT_FALSE(fs::exists(dir / "new/owned-images.json"));

    // Deleting them makes the next start copy what is missing again.
    fs::remove(dir / "new/config.json");
    state::migrate_data_dir(dir / "old", dir / "new");
    EXPECT_TRUE(fs::exists(dir / "new/owned-images.json"));

    // Without settings in the old folder nothing happens.
    write_file(dir / "empty/themes.json", "x");
    state::migrate_data_dir(dir / "empty", dir / "fresh");
    EXPECT_FALSE(fs::exists(dir / "fresh"));
}

TEST(Paths, FirstExistingDir)
{
    TempDir dir;
    fs::create_directories(dir / "exists");
    write_file(dir / "file", "");
    EXPECT_EQ(state::first_existing_dir("soundpacks", { { "app root", dir / "missing" } }), dir / "missing");
    EXPECT_EQ(last_log_line(), fmt::format("📂 Using app root soundpacks directory: {}", (dir / "missing").string()));
    EXPECT_EQ(state::first_existing_dir("assets", { { "AppImage", dir / "file" }, { "app root", dir / "last" } }),
        dir / "last");
    EXPECT_EQ(state::first_existing_dir("assets", { { "AppImage", dir / "exists" }, { "app root", dir / "last" } }),
        dir / "exists");
    EXPECT_EQ(last_log_line(), fmt::format("📂 Using AppImage assets directory: {}", (dir / "exists").string()));
}

TEST(Paths, PackAndAssetCandidates)
{
    TempDir dir;
    fs::create_directories(dir / "opt/usr/bin");
    auto appimage = state::soundpacks_dir_candidates(dir / "opt/usr/bin/clackwave", "/app");
    ASSERT_EQ(appimage.size(), 2u);
    EXPECT_EQ(appimage[0].label, "AppImage");
    EXPECT_EQ(appimage[0].path, dir / "opt/usr/share/clackwave/soundpacks");
    EXPECT_EQ(appimage[1].path, "/app/soundpacks");
    auto assets = state::assets_dir_candidates(dir / "opt/usr/bin/clackwave", "/app");
    EXPECT_EQ(assets[0].path, dir / "opt/usr/lib/clackwave/assets");

    auto system = state::soundpacks_dir_candidates("/usr/bin/clackwave", "/usr/bin");
    ASSERT_EQ(system.size(), 2u);
    EXPECT_EQ(system[0].path, "/usr/share/clackwave/soundpacks");
    EXPECT_EQ(state::assets_dir_candidates("/usr/local/bin/clackwave", "/usr/local/bin")[0].path,
        "/usr/local/share/clackwave/assets");

    // The package's packs and assets sit beside its program.
    auto package = state::soundpacks_dir_candidates("/usr/lib/clackwave/clackwave", "/usr/lib/clackwave");
    ASSERT_EQ(package.size(), 1u);
    EXPECT_EQ(package[0].path, "/usr/lib/clackwave/soundpacks");
    EXPECT_EQ(state::assets_dir_candidates("/usr/lib/clackwave/clackwave", "/usr/lib/clackwave").back().path,
        "/usr/lib/clackwave/assets");

    auto portable = state::soundpacks_dir_candidates("/home/u/cw/clackwave", "/home/u/cw");
    ASSERT_EQ(portable.size(), 1u);
    EXPECT_EQ(portable[0].label, "app root");
}

TEST(Paths, PackFolders)
{
    TempDir dir;
    auto builtin = dir / "builtin";
    auto custom = dir / "custom";
    fs::create_directories(custom / "keyboard/eg-oreo");
    fs::create_directories(custom / "keyboard/mine");
    fs::create_directories(custom / "keyboard/EG-Oreo");
    struct Case {
        const char* id;
        fs::path folder;
    } cases[] = {
        { "keyboard/eg-oreo", builtin / "keyboard/eg-oreo" },
        { "keyboard/EG-Oreo", custom / "keyboard/EG-Oreo" },
        { "keyboard/mine", custom / "keyboard/mine" },
        { "keyboard/missing", builtin / "keyboard/missing" },
        { "keyboard\\eg-oreo", custom / "keyboard/eg-oreo" },
        { "mouse/ping", builtin / "mouse/ping" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(state::soundpack_dir_in(c.id, builtin, custom), c.folder.string());
    }
    EXPECT_TRUE(state::is_builtin_pack_identifier("keyboard/topre-purple-hybrid-pbt"));
    EXPECT_FALSE(state::is_builtin_pack_identifier("keyboard\\eg-oreo"));

    fs::create_directories(builtin / "keyboard/a");
    fs::create_directories(builtin / "mouse/b");
    write_file(builtin / "keyboard/readme.txt", "");
    EXPECT_EQ(state::list_builtin_pack_dirs(builtin), (std::vector<std::string> { "keyboard/a", "mouse/b" }));
    EXPECT_TRUE(state::list_builtin_pack_dirs(dir / "none").empty());
}

TEST(Paths, CreateSoundpackDirs)
{
    utils::DEBUG_LOGGING = true;
    TempDir dir;
    auto generation = utils::LOG_GENERATION.load();
    ASSERT_TRUE(state::create_soundpack_dirs_in(dir / "builtin", dir / "user/soundpacks", true));
    for (auto sub : { "builtin/keyboard", "builtin/mouse", "user/soundpacks/keyboard", "user/soundpacks/mouse" })
        EXPECT_TRUE(fs::is_directory(dir / sub)) << sub;
    EXPECT_TRUE(logged_since(generation, "⌨️ Created built-in keyboard soundpacks directory: "));
    EXPECT_TRUE(logged_since(generation, "🖱️ Created custom mouse soundpacks directory: "));

    // A second run finds everything and logs nothing.
    generation = utils::LOG_GENERATION.load();
    ASSERT_TRUE(state::create_soundpack_dirs_in(dir / "builtin", dir / "user/soundpacks", true));
    EXPECT_EQ(utils::LOG_GENERATION.load(), generation);

    // A file where the built-in folder should be: the first failure ends the run.
    write_file(dir / "blocked", "");
    auto result = state::create_soundpack_dirs_in(dir / "blocked", dir / "other", true);
    ASSERT_TRUE(result.is_error());
    EXPECT_NE(result.error().message().find("blocked/keyboard"), std::string::npos) << result.error().message();
    EXPECT_FALSE(fs::exists(dir / "other"));

    // A system install leaves the built-in folders to its package.
    ASSERT_TRUE(state::create_soundpack_dirs_in(dir / "blocked", dir / "other", false));
    EXPECT_TRUE(fs::is_directory(dir / "other/keyboard"));
}

TEST(Paths, ResolveAssetPath)
{
    struct Case {
        const char* name;
        fs::path expected;
    } cases[] = {
        { "assets/sounds/rain.mp3", "/a/sounds/rain.mp3" },
        { "//\\assets/sounds/rain.mp3", "/a/sounds/rain.mp3" },
        { "assets\\sounds\\rain.mp3", "/a/assets/sounds/rain.mp3" },
        { "assets/", "/a" },
        { "sounds//x.mp3", "/a/sounds/x.mp3" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(state::resolve_asset_path_in(c.name, "/a"), c.expected);
    }
}

TEST(PathUtils, ReadAndCopyFiles)
{
    TempDir dir;
    write_file(dir / "a.txt", "héllo");
    write_file(dir / "bad.txt", "\xff");
    write_file(dir / "logo.PNG", "png bytes");
    write_file(dir / ".hidden", "h");
    EXPECT_EQ(*state::read_text_file((dir / "a.txt").string()), "héllo");
    auto missing = state::read_text_file((dir / "none").string());
    ASSERT_TRUE(missing.is_error());
    EXPECT_EQ(missing.error().message().rfind(fmt::format("Failed to read file '{}': ", (dir / "none").string()), 0),
        0u);
    EXPECT_TRUE(state::read_text_file((dir / "bad.txt").string()).is_error());
    auto folder = state::read_text_file(dir.path().string());
    ASSERT_TRUE(folder.is_error());
    EXPECT_EQ(folder.error().message(), fmt::format("Failed to read file '{}': Is a directory", dir.path().string()));

    std::string got_bytes;
    std::optional<std::string> got_extension;
    auto saver = [&](std::string bytes, std::optional<std::string> extension) -> utils::Result<std::string> {
        got_bytes = bytes;
        got_extension = extension;
        return std::string("/custom-images/x");
    };
    EXPECT_EQ(*state::copy_file((dir / "logo.PNG").string(), saver), "/custom-images/x");
    EXPECT_EQ(got_bytes, "png bytes");
    EXPECT_EQ(got_extension, "PNG");
    ASSERT_TRUE(state::copy_file((dir / ".hidden").string(), saver));
    EXPECT_EQ(got_extension, std::nullopt);
    auto absent = state::copy_file((dir / "gone.png").string(), saver);
    ASSERT_TRUE(absent.is_error());
    EXPECT_EQ(absent.error().message(), "Source file does not exist: " + (dir / "gone.png").string());
    EXPECT_EQ(state::display(fs::path("/x/\xff.txt")), "/x/\uFFFD.txt");
}
