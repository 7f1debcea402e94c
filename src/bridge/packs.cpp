// packs.*: the sound-pack list, the selectors and the pins.
#include "bridge/bridge.h"
#include "bridge/page_records.h"

#include "libs/audio/audio_context.h"
#include "libs/audio/engine/engine.h"
#include "libs/audio/soundpack_reload.h"
#include "libs/shell/opener.h"
#include "libs/shell/soundpack_import.h"
#include "state/app.h"
#include "state/path.h"
#include "state/paths.h"
#include "state/soundpack_library/metadata.h"
#include "state/soundpack_library/soundpack_library.h"
#include "utils/log.h"

#include <filesystem>
#include <system_error>

namespace bridge::packs {

namespace {

namespace engine = libs::audio::engine;
namespace library = state::soundpack_library;

// The packs that come with the program: the default pins.
std::vector<std::string> built_in_ids()
{
    return state::builtin_pack_dirs();
}

bool readable(const std::filesystem::path& folder)
{
    std::error_code error;
    (void)std::filesystem::status(folder, error);
    return !error;
}

} // namespace

utils::Result<Value> list(WindowedApp&, const NoParams&)
{
    auto snapshot = state::snapshot_soundpacks();
    const auto& cache = *snapshot.soundpack_cache;
    PackList out { {}, cache.count.keyboard, cache.count.mouse, cache.last_scan, built_in_ids() };
    for (const auto& entry : cache.soundpacks)
        out.soundpacks.emplace_back(entry.second);
    return utils::json::record_value(out);
}

// Reading the archive and every install step below run on a job thread; the
// import's flow keeps what each step decided.
void check_zip(WindowedApp& app, const TokenParams& params, Done done)
{
    auto path = libs::shell::zip_import_flow().start_check(params.token);
    if (path.is_error())
        return done(path.release_error());
    answer_after_job<std::string>(
        app, std::move(done), [path = path.release_value()] { return libs::shell::check_archive(path); },
        [token = params.token](utils::Result<std::string> pack_id) -> utils::Result<Value> {
            if (pack_id.is_error())
                return pack_id.release_error();
            libs::shell::zip_import_flow().end_check(token, pack_id.value());
            auto out = Value::object();
            out.set("pack_id", pack_id.release_value());
            return out;
        });
}

void zip_install_plan(WindowedApp& app, const ZipPlanParams& params, Done done)
{
    auto step = libs::shell::zip_import_flow().start_plan(params.token, params.kind_hint, "packs.zipInstallPlan");
    if (step.is_error())
        return done(step.release_error());
    answer_after_job<libs::shell::InstallMode>(
        app, std::move(done),
        [step = step.value()] {
            return libs::shell::plan_install(step.archive, step.hint, step.pack_id, state::custom_soundpacks_dir());
        },
        [token = params.token, hint = step->hint](
            utils::Result<libs::shell::InstallMode> mode) -> utils::Result<Value> {
            if (mode.is_error())
                return mode.release_error();
            libs::shell::zip_import_flow().end_plan(token, hint, mode.value());
            auto out = Value::object();
            out.set("mode", mode.value() == libs::shell::InstallMode::Update ? "update" : "install");
            return out;
        });
}

void install_zip(WindowedApp& app, const ZipInstallParams& params, Done done)
{
    auto step = libs::shell::zip_import_flow().start_install(params.token, params.kind_hint, params.mode,
        "packs.installZip");
    if (step.is_error())
        return done(step.release_error());
    answer_after_job<std::string>(
        app, std::move(done),
        [step = step.release_value()] {
            return libs::shell::install(step.archive, step.hint, step.mode, step.pack_id);
        },
        [](utils::Result<std::string> name) -> utils::Result<Value> {
            if (name.is_error())
                return name.release_error();
            auto out = Value::object();
            out.set("name", name.release_value());
            return out;
        });
}

utils::Result<Value> refresh(WindowedApp&, const NoParams&)
{
    state::trigger_cache_refresh();
    auto result = Value::object();
    result.set("counter", Value::from_u64(state::REFRESH_COUNTER.load()));
    return result;
}

utils::Result<Value> reload_current(WindowedApp&, const NoParams&)
{
    if (auto sender = engine::try_audio_engine_sender())
        libs::audio::reload_current_soundpacks(*sender);
    return Value();
}

utils::Result<Value> select(WindowedApp& app, const PackChoiceParams& params)
{
    auto kind = params.kind == PackKind::Keyboard ? library::SoundpackType::Keyboard : library::SoundpackType::Mouse;
    if (!libs::audio::select_soundpack(kind, params.id))
        return utils::Error(
            "There is no " + std::string(kind_name(params.kind)) + " sound pack \"" + params.id + "\".");
    return config_reply(app);
}

utils::Result<Value> toggle_pin(WindowedApp& app, const IdParams& params)
{
    if (!library::toggle_pin(params.id))
        return utils::Error("There is no sound pack " + quoted_input(params.id) + " to pin.");
    return config_reply(app);
}

utils::Result<Value> open_folder(WindowedApp&, const IdParams& params)
{
    const std::string& id = params.id;
    // Only packs the list shows: an identifier names a folder, not a path.
    auto snapshot = state::snapshot_soundpacks();
    if (!snapshot.soundpack_cache->soundpacks.contains(id))
        return utils::Error("Soundpack folder does not exist: " + id);
    auto folder = state::soundpack_dir(id);
    utils::info("🔍 Opening soundpack folder:");
    utils::info("   Soundpack ID: {}", id);
    utils::info("   Resolved path: {}", folder);
    utils::info("   Normalized path: {}", std::filesystem::path(folder).string());
    if (!readable(folder))
        return utils::Error("Soundpack folder does not exist: " + folder);
    if (auto shown = libs::shell::open_folder(folder); shown.is_error())
        return utils::Error("Failed to open soundpack folder: " + shown.error().message());
    return Value();
}

utils::Result<Value> open_kind_folder(WindowedApp&, const KindFolderParams& params)
{
    const std::string& place = params.place;
    std::string kind(kind_name(params.kind));
    if (place == "custom") {
        // Made when missing; failures here are not the user's to read.
        auto folder = state::custom_soundpacks_dir() / kind;
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        (void)libs::shell::open_folder(folder);
        return Value();
    }
    if (place != "built_in")
        return utils::Error("There is no pack folder \"" + place + "\".");
    auto root = state::soundpacks_dir();
    auto folder = root / kind;
    utils::info("🔍 Opening built-in {} soundpacks folder: {}", kind, folder.string());
    if (readable(folder)) {
        (void)libs::shell::open_folder(folder);
        return Value();
    }
    utils::info("❌ Built-in {} soundpacks directory not found: {}", kind, folder.string());
    utils::info("   This might be expected on Linux installations.");
    utils::info("   Trying parent directory instead...");
    if (readable(root))
        (void)libs::shell::open_folder(root);
    else
        utils::info("❌ Soundpacks root directory also not found: {}", root.string());
    return Value();
}

utils::Result<Value> remove(WindowedApp&, const IdParams& params)
{
    TRY(library::delete_custom_soundpack(params.id));
    return Value();
}

} // namespace bridge::packs
