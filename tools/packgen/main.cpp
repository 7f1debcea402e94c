// Generates the built-in sound packs into a soundpacks folder:
//   packgen <soundpacks folder>
// writes keyboard/<id>/ and mouse/<id>/ for every recipe, each with one
// WAV file, a cover icon and its config.json, and prints a line of figures
// per pack.
// The output depends on nothing but this program: same build, same bytes.

#include "models.h"
#include "pack_writer.h"

#include "utils/key_names.h"

#include <fmt/format.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

namespace {

using namespace tools::packgen;

struct Job {
    PackInfo info;
    std::filesystem::path folder;
    const KeyboardRecipe* keyboard = nullptr;
    const MouseRecipe* mouse = nullptr;
};

std::string run(const Job& job, PackFigures& figures)
{
    std::vector<NamedSound> sounds;
    if (job.keyboard) {
        for (std::string_view name : utils::KEYBOARD_NAMES) {
            KeySound s = synthesize_key(*job.keyboard, name);
            sounds.push_back({ name, std::move(s.press), std::move(s.release) });
        }
    } else {
        for (std::string_view name : utils::MOUSE_NAMES) {
            KeySound s = synthesize_button(*job.mouse, name);
            sounds.push_back({ name, std::move(s.press), std::move(s.release) });
        }
    }
    return write_pack(job.folder, job.info, std::move(sounds), figures);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        fmt::print(stderr, "usage: packgen <soundpacks folder>\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    std::vector<Job> jobs;
    for (const KeyboardRecipe& r : keyboard_recipes()) {
        jobs.push_back({ { r.id, r.name, r.description, r.tags, false, r.recommended_volume, r.icon },
            root / "keyboard" / r.id, &r, nullptr });
    }
    for (const MouseRecipe& r : mouse_recipes()) {
        jobs.push_back({ { r.id, r.name, r.description, r.tags, true, r.recommended_volume, r.icon },
            root / "mouse" / r.id, nullptr, &r });
    }

    // Packs are independent; a few threads keep the build step short
    // without taking the whole machine.
    std::vector<PackFigures> figures(jobs.size());
    std::vector<std::string> errors(jobs.size());
    std::atomic<std::size_t> next = 0;
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&] {
            for (std::size_t i; (i = next++) < jobs.size();)
                errors[i] = run(jobs[i], figures[i]);
        });
    }
    for (std::thread& w : workers)
        w.join();

    int status = 0;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const std::string& error = errors[i];
        const Job& job = jobs[i];
        const char* kind = job.keyboard ? "keyboard" : "mouse";
        if (!error.empty()) {
            fmt::print(stderr, "packgen: {}/{}: {}\n", kind, job.info.id, error);
            status = 1;
            continue;
        }
        const PackFigures& f = figures[i];
        fmt::print("{:>32}  {:6.2f} s  peak {:.3f}  press rms {:.4f}  press {:5.1f} ms  centroid {:6.0f} Hz\n",
            fmt::format("{}/{}", kind, job.info.id), f.seconds, f.peak, f.press_rms, f.press_ms, f.press_centroid);
    }
    return status;
}
