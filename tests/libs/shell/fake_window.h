#pragma once
// A window, a tray and a host that only record what was done to them; the
// host's image decoding, icon making and tray can be told to fail.

#include "platform/window_host.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace test {

class FakeWindow final : public platform::Window {
public:
    void set_icon(const platform::IconImage&) override { log.push_back("icon"); }
    void show() override { visible = true, log.push_back("show"); }
    void hide() override { visible = false, log.push_back("hide"); }
    bool is_visible() const override { return visible; }
    bool is_minimized() const override { return minimized; }
    void minimize() override { minimized = true, log.push_back("minimize"); }
    void unminimize() override { minimized = false, log.push_back("unminimize"); }
    bool is_active() const override { return active; }
    void present() override { active = true, log.push_back("present"); }
    void begin_move_drag() override { log.push_back("drag"); }
    std::optional<platform::WorkArea> work_area() const override { return area; }
    void apply_geometry(const platform::Geometry& g) override { geometry = g; }
    void push(std::string_view event, std::string json) override { pushes.emplace_back(event, std::move(json)); }
    void choose_file(const platform::FileDialog& dialog, platform::FileChosen) override { dialogs.push_back(dialog); }
    void destroy() override { log.push_back("destroy"); }

    bool visible = false;
    bool minimized = false;
    bool active = false;
    std::optional<platform::WorkArea> area;
    std::optional<platform::Geometry> geometry;
    std::vector<std::string> log;
    std::vector<std::pair<std::string, std::string>> pushes;
    std::vector<platform::FileDialog> dialogs;
};

// An icon that remembers the image it was made from.
struct FakeTrayIcon final : platform::TrayIcon {
    explicit FakeTrayIcon(platform::IconImage i) : image(std::move(i)) {}
    platform::IconImage image;
};

class FakeTray final : public platform::Tray {
public:
    void set_checked(std::string_view id, bool checked) override { marks[std::string(id)] = checked; }
    std::optional<std::string> set_icon(const platform::TrayIconHandle& shown) override
    {
        if (icon_change_error)
            return icon_change_error;
        icon = shown;
        return std::nullopt;
    }
    bool is_shown() const override { return shown; }

    platform::TrayIconHandle icon;
    std::vector<platform::MenuItem> menu;
    std::map<std::string, bool> marks;
    std::optional<std::string> icon_change_error; // set: every icon change fails with it
    bool shown = false;
};

class FakeHost final : public platform::Host {
public:
    std::optional<std::string> init() override { return std::nullopt; }
    void run() override {}
    void quit() override {}
    void post(std::function<void()> task) override { task(); }
    void when_idle(std::function<void()> task) override { task(); }
    void after(unsigned, std::function<void()> task) override { later.push_back(std::move(task)); }
    void on_quit_signals(std::function<void()>) override {}
    std::optional<platform::IconImage> decode_image(std::string_view, std::string& error) override
    {
        if (decode_error) {
            error = *decode_error;
            return std::nullopt;
        }
        return image;
    }
    std::unique_ptr<platform::Window> create_window(const platform::WindowSpec&, platform::WindowEvents&) override
    {
        return std::make_unique<FakeWindow>();
    }
    platform::TrayIconHandle create_tray_icon(const platform::IconImage& from, std::string& error) override
    {
        if (++icons_made == failing_icon) {
            error = "icon " + std::to_string(icons_made) + " refused";
            return nullptr;
        }
        return std::make_shared<const FakeTrayIcon>(from);
    }
    std::unique_ptr<platform::Tray> create_tray(const platform::TraySpec& spec, platform::TrayEvents&,
        std::string& error) override
    {
        if (tray_error) {
            error = *tray_error;
            return nullptr;
        }
        auto made = std::make_unique<FakeTray>();
        made->icon = spec.icon;
        made->menu = spec.menu;
        tray = made.get();
        return made;
    }

    // A 2 × 1 icon: one opaque pixel, one half transparent.
    platform::IconImage image { 2, 1, { 10, 20, 30, 255, 40, 50, 60, 128 } };
    std::optional<std::string> decode_error;
    int failing_icon = 0; // the icon (1: the first made) that cannot be made; 0: none
    int icons_made = 0;
    std::optional<std::string> tray_error;
    FakeTray* tray = nullptr; // the last tray made
    std::vector<std::function<void()>> later;
};

} // namespace test
