#pragma once
// The named commands the page may call, in one table, and the events the
// back end pushes. A request {id, method, params} is decoded and checked
// against its command's fields before the command's body runs; every
// failure becomes an error reply carrying the sentence the user may see,
// and nothing else happens. Only the page at "app://main/" may call.
//
// Each area's file holds thin bodies that call into the owning subsystem.
// Interface thread.

#include "bridge/params.h"
#include "libs/shell/push_events.h"
#include "libs/shell/windowed_app.h"
#include "utils/json/json.h"
#include "utils/json/record_writer.h"
#include "utils/result.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace bridge {

using libs::shell::WindowedApp;
using utils::json::Value;

// The page's view of a parameter record, a command's result and its pushes
// are one declaration each, in the table (table.cpp): tools/bridgegen writes
// the page's contract (ui/src/bridge/contract.gen.ts) from it.

// A command's entry point: params that passed decode (exactly the command's
// fields, each of its type) are read into the command's record (params.h),
// and the body the table names runs with it; it returns the result or the
// user's sentence.
using Body = utils::Result<Value> (*)(WindowedApp& app, const Value& params);

// A command whose work blocks answers later: its body, on the interface
// thread, hands the work to a job thread (WindowedApp::run_job; a download
// to a transfer thread, WindowedApp::run_transfer) and calls
// `done` once with the result, from any thread; the reply is sent from the
// interface thread.
using Done = std::function<void(utils::Result<Value>)>;
using LaterBody = void (*)(WindowedApp& app, const Value& params, Done done);

using libs::shell::PushEvent;

// The events a command's own work brings about besides its reply, one bit
// per PushEvent. Log lines and the notices of a failed save, which any
// command may bring about, are not listed.
using Pushes = std::uint32_t;
constexpr Pushes pushes()
{
    return 0;
}
template<typename... Events>
constexpr Pushes pushes(PushEvent first, Events... rest)
{
    return (Pushes(1) << unsigned(first)) | pushes(rest...);
}

struct Command {
    std::string_view method;
    std::span<const Field> fields;
    Body body;
    // Set instead of `body` for a command that answers later.
    LaterBody later = nullptr;
    // The result's type on the page: a type of the page's records
    // (protocol.ts) or of the contract, or a TypeScript type built of them.
    std::string_view result;
    Pushes pushes = 0;
    // What the command does, as the page's documentation of it.
    std::string_view doc;
};

// A push event as the page reads it: its data's type and what it means.
struct PushInfo {
    PushEvent event;
    std::string_view data;
    std::string_view doc;
};

// A named type of the contract: a union of literals (texts or numbers), with
// `list` the name of a constant that lists them when the page needs one.
struct PageUnion {
    std::string name;
    std::vector<std::string> values;
    bool numbers = false;
    std::string doc;
    std::string list;
};

// A record of the contract written from C++: the fields that also write its
// JSON, with their page types.
struct PageRecord {
    std::string_view name;
    std::vector<utils::json::PageField> fields;
    std::string_view doc;
};

// The sentence for a job that ended by throwing: `failed_job` with the
// exception's text in its "{}", if it has one.
std::string failed_job_text(std::string_view failed_job, std::exception_ptr thrown);

inline constexpr std::string_view FAILED_JOB = "The work stopped unexpectedly: {}";

// What a job thread runs for a command that answers later: `work`, then
// `finish` with its outcome on the interface thread, whose result is the
// reply. A job that throws hands `finish` the `failed_job` sentence instead.
template<typename T, typename App>
std::function<void()> answering_job(App& app, Done done, std::function<utils::Result<T>()> work,
    std::function<utils::Result<Value>(utils::Result<T>)> finish, std::string failed_job)
{
    return [&app, done = std::move(done), work = std::move(work), finish = std::move(finish),
               failed_job = std::move(failed_job)] {
        std::shared_ptr<utils::Result<T>> outcome;
        try {
            outcome = std::make_shared<utils::Result<T>>(work());
        } catch (...) {
            outcome = std::make_shared<utils::Result<T>>(
                utils::Error(failed_job_text(failed_job, std::current_exception())));
        }
        app.post([done, finish, outcome] { done(finish(std::move(*outcome))); });
    };
}

// `work` on a job thread, then `finish` on the interface thread: the
// blocking part runs off the interface thread, and what it changes in the
// program's state is changed on it.
template<typename T, typename App = WindowedApp>
void answer_after_job(App& app, Done done, std::function<utils::Result<T>()> work,
    std::function<utils::Result<Value>(utils::Result<T>)> finish, std::string failed_job = std::string(FAILED_JOB))
{
    app.run_job(answering_job<T>(app, std::move(done), std::move(work), std::move(finish), std::move(failed_job)));
}

// The same for work that downloads: on a transfer thread, so the commands
// that answer after a job are not held up by a slow download.
template<typename T, typename App = WindowedApp>
void answer_after_transfer(App& app, Done done, std::function<utils::Result<T>()> work,
    std::function<utils::Result<Value>(utils::Result<T>)> finish, std::string failed_job = std::string(FAILED_JOB))
{
    app.run_transfer(answering_job<T>(app, std::move(done), std::move(work), std::move(finish), std::move(failed_job)));
}

// Every command, in the order of the page's list.
std::span<const Command> command_table();
// Every push event, in the order of PushEvent.
std::span<const PushInfo> push_table();
// The named unions and the records of the contract, in its order.
std::vector<PageUnion> page_unions();
std::vector<PageRecord> page_records();

// The largest request text taken; a larger one is refused unread.
inline constexpr std::size_t MAX_REQUEST_BYTES = 1u << 20;

// A request that passed every check.
struct Decoded {
    std::uint64_t id;
    const Command* command;
    Value params;
};
// A request that did not; `id` when the request carried a usable one.
struct Refusal {
    std::optional<std::uint64_t> id;
    std::string error;
};
// Checks the caller's address, the size, the JSON form, the method and
// every field of the params against the table.
std::variant<Decoded, Refusal> decode(std::string_view view_uri, std::string_view request);

std::string ok_reply(std::uint64_t id, const Value& result);
std::string error_reply(std::optional<std::uint64_t> id, std::string_view error);

// Answers one request text through `reply`: at once, or for a command that
// answers later, once its work is done.
void handle(WindowedApp& app, std::string_view view_uri, std::string_view request, libs::shell::Reply reply);

libs::shell::BridgeHandler make_handler(WindowedApp& app);

// The settings as config.get replies them, noted as sent so the pump does not
// push the same change again.
Value config_reply(WindowedApp& app);
// A text of the page as a refusal quotes it: in double quotes, its first
// QUOTED_CHARS characters without control characters, "…" when cut.
inline constexpr std::size_t QUOTED_CHARS = 40;
std::string quoted_input(std::string_view text);

// The bodies, one area a file.
namespace ui {
utils::Result<Value> snapshot(WindowedApp& app, const NoParams& params);
utils::Result<Value> mounted(WindowedApp& app, const NoParams& params);
} // namespace ui
namespace config {
utils::Result<Value> get(WindowedApp& app, const NoParams& params);
} // namespace config
namespace settings {
utils::Result<Value> set_switch(WindowedApp& app, const SwitchParams& params);
utils::Result<Value> reset_defaults(WindowedApp& app, const NoParams& params);
} // namespace settings
namespace log {
utils::Result<Value> write(WindowedApp& app, const LogLineParams& params);
} // namespace log
namespace window {
utils::Result<Value> start_drag(WindowedApp& app, const NoParams& params);
utils::Result<Value> minimize(WindowedApp& app, const NoParams& params);
utils::Result<Value> hide(WindowedApp& app, const NoParams& params);
utils::Result<Value> close(WindowedApp& app, const NoParams& params);
} // namespace window
namespace app {
utils::Result<Value> info(WindowedApp& app, const NoParams& params);
utils::Result<Value> open_app_directory(WindowedApp& app, const NoParams& params);
utils::Result<Value> web_addresses(WindowedApp& app, const NoParams& params);
utils::Result<Value> code_site(WindowedApp& app, const NoParams& params);
} // namespace app
namespace notices {
utils::Result<Value> show_file(WindowedApp& app, const NoticeParams& params);
} // namespace notices
namespace packs {
utils::Result<Value> list(WindowedApp& app, const NoParams& params);
void check_zip(WindowedApp& app, const TokenParams& params, Done done);
void zip_install_plan(WindowedApp& app, const ZipPlanParams& params, Done done);
void install_zip(WindowedApp& app, const ZipInstallParams& params, Done done);
utils::Result<Value> refresh(WindowedApp& app, const NoParams& params);
utils::Result<Value> reload_current(WindowedApp& app, const NoParams& params);
utils::Result<Value> select(WindowedApp& app, const PackChoiceParams& params);
utils::Result<Value> toggle_pin(WindowedApp& app, const IdParams& params);
utils::Result<Value> open_folder(WindowedApp& app, const IdParams& params);
utils::Result<Value> open_kind_folder(WindowedApp& app, const KindFolderParams& params);
utils::Result<Value> remove(WindowedApp& app, const IdParams& params);
} // namespace packs
namespace sound {
utils::Result<Value> preview_volume(WindowedApp& app, const KindVolumeParams& params);
utils::Result<Value> save_volume(WindowedApp& app, const KindVolumeParams& params);
utils::Result<Value> set_enabled(WindowedApp& app, const ValueParams& params);
utils::Result<Value> set_kind_enabled(WindowedApp& app, const KindValueParams& params);
} // namespace sound
namespace devices {
utils::Result<Value> outputs(WindowedApp& app, const NoParams& params);
utils::Result<Value> refresh(WindowedApp& app, const NoParams& params);
utils::Result<Value> test(WindowedApp& app, const IdParams& params);
utils::Result<Value> select(WindowedApp& app, const DeviceParams& params);
} // namespace devices
namespace mood {
utils::Result<Value> state(WindowedApp& app, const NoParams& params);
utils::Result<Value> toggle_playing(WindowedApp& app, const NoParams& params);
utils::Result<Value> toggle_mute(WindowedApp& app, const NoParams& params);
utils::Result<Value> set_global_volume(WindowedApp& app, const PercentParams& params);
utils::Result<Value> toggle_sound(WindowedApp& app, const IdParams& params);
utils::Result<Value> set_sound_volume(WindowedApp& app, const SoundVolumeParams& params);
utils::Result<Value> remove_sound(WindowedApp& app, const IdParams& params);
utils::Result<Value> save(WindowedApp& app, const NoParams& params);
void import_sound(WindowedApp& app, const TokenParams& params, Done done);
} // namespace mood
namespace log {
utils::Result<Value> lines(WindowedApp& app, const CountParams& params);
utils::Result<Value> verbose(WindowedApp& app, const NoParams& params);
utils::Result<Value> set_verbose(WindowedApp& app, const ValueParams& params);
utils::Result<Value> export_file(WindowedApp& app, const NoParams& params);
} // namespace log
namespace library {
void lookup_pack(WindowedApp& app, const PackIdParams& params, Done done);
void install_pack(WindowedApp& app, const PackIdParams& params, Done done);
} // namespace library
namespace themes {
void open_file(WindowedApp& app, const TokenParams& params, Done done);
void lookup_library(WindowedApp& app, const ThemeIdParams& params, Done done);
void download_library(WindowedApp& app, const ThemeIdParams& params, Done done);
void put_on(WindowedApp& app, const PutOnParams& params, Done done);
utils::Result<Value> undo_look(WindowedApp& app, const NoParams& params);
utils::Result<Value> starters(WindowedApp& app, const NoParams& params);
void select(WindowedApp& app, const ThemeRefParams& params, Done done);
utils::Result<Value> duplicate(WindowedApp& app, const ThemeRefParams& params);
utils::Result<Value> remove(WindowedApp& app, const IdParams& params);
utils::Result<Value> rename(WindowedApp& app, const RenameParams& params);
void share(WindowedApp& app, const ThemeRefParams& params, Done done);
void share_current(WindowedApp& app, const NoParams& params, Done done);
void pick_file(WindowedApp& app, const NoParams& params, Done done);
} // namespace themes
namespace look {
utils::Result<Value> set_colors(WindowedApp& app, const ColorsChoiceParams& params);
utils::Result<Value> set_text(WindowedApp& app, const LookTextParams& params);
utils::Result<Value> set_flag(WindowedApp& app, const LookFlagParams& params);
utils::Result<Value> set_enabled(WindowedApp& app, const PartValueParams& params);
utils::Result<Value> reset(WindowedApp& app, const PartParams& params);
} // namespace look
namespace colors {
utils::Result<Value> save(WindowedApp& app, const ColorsSaveParams& params);
utils::Result<Value> remove(WindowedApp& app, const IdParams& params);
} // namespace colors
namespace files {
void choose(WindowedApp& app, const PurposeParams& params, Done done);
} // namespace files
namespace images {
void store(WindowedApp& app, const TokenParams& params, Done done);
} // namespace images
namespace updates {
void check(WindowedApp& app, const NoParams& params, Done done);
utils::Result<Value> saved_offer(WindowedApp& app, const NoParams& params);
utils::Result<Value> install(WindowedApp& app, const VersionParams& params);
utils::Result<Value> clear_stale_failure(WindowedApp& app, const VersionParams& params);
} // namespace updates

} // namespace bridge
