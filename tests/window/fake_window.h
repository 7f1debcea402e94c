#pragma once
// A window that only records what was done to it.

#include "platform/window_host.h"

#include <string>
#include <vector>

namespace test {

class FakeWindow final : public platform::window_host::Window {
public:
    void show() override { visible = true, log.push_back("show"); }
    void hide() override { visible = false, log.push_back("hide"); }
    bool is_visible() const override { return visible; }
    bool is_minimized() const override { return minimized; }
    void minimize() override { minimized = true, log.push_back("minimize"); }
    void unminimize() override { minimized = false, log.push_back("unminimize"); }
    bool is_active() const override { return active; }
    void present() override { active = true, log.push_back("present"); }
    void begin_move_drag() override { log.push_back("drag"); }
    std::optional<platform::window_host::WorkArea> work_area() const override { return area; }
    void apply_geometry(const platform::window_host::Geometry& g) override { geometry = g; }
    void push(std::string_view event, std::string json) override { pushes.emplace_back(event, std::move(json)); }
    void choose_file(const platform::window_host::FileDialog& dialog, platform::window_host::FileChosen) override
    {
        dialogs.push_back(dialog);
    }
    void destroy() override { log.push_back("destroy"); }

    bool visible = false;
    bool minimized = false;
    bool active = false;
    std::optional<platform::window_host::WorkArea> area;
    std::optional<platform::window_host::Geometry> geometry;
    std::vector<std::string> log;
    std::vector<std::pair<std::string, std::string>> pushes;
    std::vector<platform::window_host::FileDialog> dialogs;
};

} // namespace test
