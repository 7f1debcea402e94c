#pragma once
// Settings, saved themes and colours list over a temporary folder, for the
// theme operations' tests.

#include "libs/themes/theme_operations.h"
#include "support/temp_dir.h"

#include <atomic>
#include <string>
#include <vector>

namespace test {

inline std::atomic<std::uint64_t> saved_changes { 0 };
inline std::atomic<std::uint32_t> colors_generation { 0 };

struct Stores {
    TempDir dir;
    libs::themes::AppConfig config;
    state::SavedThemesStore saved;
    state::ThemesConfigStore colors;
    libs::themes::ThemeStores stores;

    explicit Stores(std::string saved_themes = {})
        : saved((prepare(dir, saved_themes), dir / "saved_themes.json"), saved_changes)
        , colors(dir / "themes.json", colors_generation)
        , stores { [this] { return config; },
            [this](const state::ConfigChange& change) {
                libs::themes::AppConfig before = config;
                change(config);
                return !config.eq(before);
            },
            saved, colors, dir / "custom_images", dir / "owned-images.json" }
    {
        (void)libs::themes::flush_pending_look_save(stores); // nothing left over from another test
    }

    static int prepare(const TempDir& dir, const std::string& content)
    {
        if (!content.empty())
            write_file(dir / "saved_themes.json", content);
        return 0;
    }

    std::vector<state::SavedTheme> themes()
    {
        std::vector<state::SavedTheme> out;
        for (const auto& entry : saved.snapshot().entries) {
            if (entry.record)
                out.push_back(*entry.record);
        }
        return out;
    }

    void edit(const libs::themes::LookEdit& edit, libs::themes::Clock::time_point at)
    {
        libs::themes::update_look(stores, edit, at);
    }
};

} // namespace test
