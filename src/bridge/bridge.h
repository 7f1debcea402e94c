#pragma once
// The named commands the page may call, in one table, and the events the
// back end pushes. A request {id, method, params} is decoded and checked
// against its command's fields before the command's body runs; every
// failure becomes an error reply carrying the sentence the user may see,
// and nothing else happens. Only the page at "app://main/" may call.
//
// Each area's file holds thin bodies that call into the owning subsystem.
// Interface thread.

#include "libs/shell/windowed_app.h"
#include "utils/json/json.h"
#include "utils/result.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <variant>
#include <string>
#include <string_view>
#include <vector>

namespace bridge {

using utils::json::Value;
using libs::shell::windowed_app::WindowedApp;

enum class FieldType { Bool, String, OptionalString, Number, Object, Array };

struct Field {
    std::string_view name;
    FieldType type;
};

// A body gets params that have exactly the command's fields, each of its
// type; it returns the result or the user's sentence.
using Body = utils::Result<Value> (*)(WindowedApp& app, const Value& params);

// A command whose work blocks answers later: its body, on the interface
// thread, hands the work to a job thread (WindowedApp::run_job; a download
// to a transfer thread, WindowedApp::run_transfer) and calls
// `done` once with the result, from any thread; the reply is sent from the
// interface thread.
using Done = std::function<void(utils::Result<Value>)>;
using LaterBody = void (*)(WindowedApp& app, const Value& params, Done done);

struct Command {
    std::string_view method;
    std::span<const Field> fields;
    Body body;
    // Set instead of `body` for a command that answers later.
    LaterBody later = nullptr;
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
// Every push event: the pump's, in the order it sends them within one change,
// then the window's own.
std::span<const std::string_view> push_events();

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
void handle(WindowedApp& app, std::string_view view_uri, std::string_view request,
    libs::shell::windowed_app::Reply reply);

libs::shell::windowed_app::BridgeHandler make_handler(WindowedApp& app);

// The settings as config.get replies them, noted as sent so the pump does not
// push the same change again.
Value config_reply(WindowedApp& app);
// The volume of a request: a finite number within 0..max.
utils::Result<float> checked_volume(const Value& value, double max);
// A text of the page as a refusal quotes it: in double quotes, its first
// QUOTED_CHARS characters without control characters, "…" when cut.
inline constexpr std::size_t QUOTED_CHARS = 40;
std::string quoted_input(std::string_view text);
// The body of the commands this build does not carry yet.
utils::Result<Value> not_available(WindowedApp& app, const Value& params);

// The bodies, one area a file.
namespace ui {
utils::Result<Value> snapshot(WindowedApp& app, const Value& params);
utils::Result<Value> mounted(WindowedApp& app, const Value& params);
} // namespace ui
namespace config {
utils::Result<Value> get(WindowedApp& app, const Value& params);
} // namespace config
namespace settings {
utils::Result<Value> set_switch(WindowedApp& app, const Value& params);
utils::Result<Value> reset_defaults(WindowedApp& app, const Value& params);
} // namespace settings
namespace log {
utils::Result<Value> write(WindowedApp& app, const Value& params);
} // namespace log
namespace window {
utils::Result<Value> start_drag(WindowedApp& app, const Value& params);
utils::Result<Value> minimize(WindowedApp& app, const Value& params);
utils::Result<Value> hide(WindowedApp& app, const Value& params);
utils::Result<Value> close(WindowedApp& app, const Value& params);
} // namespace window
namespace app {
utils::Result<Value> info(WindowedApp& app, const Value& params);
utils::Result<Value> open_app_directory(WindowedApp& app, const Value& params);
utils::Result<Value> web_addresses(WindowedApp& app, const Value& params);
utils::Result<Value> code_site(WindowedApp& app, const Value& params);
} // namespace app
namespace notices {
utils::Result<Value> show_file(WindowedApp& app, const Value& params);
} // namespace notices
namespace packs {
utils::Result<Value> list(WindowedApp& app, const Value& params);
void check_zip(WindowedApp& app, const Value& params, Done done);
void zip_install_plan(WindowedApp& app, const Value& params, Done done);
void install_zip(WindowedApp& app, const Value& params, Done done);
utils::Result<Value> refresh(WindowedApp& app, const Value& params);
utils::Result<Value> reload_current(WindowedApp& app, const Value& params);
utils::Result<Value> select(WindowedApp& app, const Value& params);
utils::Result<Value> toggle_pin(WindowedApp& app, const Value& params);
utils::Result<Value> open_folder(WindowedApp& app, const Value& params);
utils::Result<Value> open_kind_folder(WindowedApp& app, const Value& params);
utils::Result<Value> remove(WindowedApp& app, const Value& params);
} // namespace packs
namespace sound {
utils::Result<Value> preview_volume(WindowedApp& app, const Value& params);
utils::Result<Value> save_volume(WindowedApp& app, const Value& params);
utils::Result<Value> set_enabled(WindowedApp& app, const Value& params);
utils::Result<Value> set_kind_enabled(WindowedApp& app, const Value& params);
} // namespace sound
namespace devices {
utils::Result<Value> outputs(WindowedApp& app, const Value& params);
utils::Result<Value> refresh(WindowedApp& app, const Value& params);
utils::Result<Value> test(WindowedApp& app, const Value& params);
utils::Result<Value> select(WindowedApp& app, const Value& params);
} // namespace devices
namespace mood {
utils::Result<Value> state(WindowedApp& app, const Value& params);
utils::Result<Value> toggle_playing(WindowedApp& app, const Value& params);
utils::Result<Value> toggle_mute(WindowedApp& app, const Value& params);
utils::Result<Value> set_global_volume(WindowedApp& app, const Value& params);
utils::Result<Value> toggle_sound(WindowedApp& app, const Value& params);
utils::Result<Value> set_sound_volume(WindowedApp& app, const Value& params);
utils::Result<Value> remove_sound(WindowedApp& app, const Value& params);
utils::Result<Value> save(WindowedApp& app, const Value& params);
void import_sound(WindowedApp& app, const Value& params, Done done);
} // namespace mood
namespace log {
utils::Result<Value> lines(WindowedApp& app, const Value& params);
utils::Result<Value> verbose(WindowedApp& app, const Value& params);
utils::Result<Value> set_verbose(WindowedApp& app, const Value& params);
utils::Result<Value> export_file(WindowedApp& app, const Value& params);
} // namespace log
namespace library {
void lookup_pack(WindowedApp& app, const Value& params, Done done);
void install_pack(WindowedApp& app, const Value& params, Done done);
} // namespace library
namespace themes {
void open_file(WindowedApp& app, const Value& params, Done done);
void lookup_library(WindowedApp& app, const Value& params, Done done);
void download_library(WindowedApp& app, const Value& params, Done done);
void put_on(WindowedApp& app, const Value& params, Done done);
utils::Result<Value> undo_look(WindowedApp& app, const Value& params);
utils::Result<Value> starters(WindowedApp& app, const Value& params);
void select(WindowedApp& app, const Value& params, Done done);
utils::Result<Value> duplicate(WindowedApp& app, const Value& params);
utils::Result<Value> remove(WindowedApp& app, const Value& params);
utils::Result<Value> rename(WindowedApp& app, const Value& params);
void share(WindowedApp& app, const Value& params, Done done);
void share_current(WindowedApp& app, const Value& params, Done done);
void pick_file(WindowedApp& app, const Value& params, Done done);
} // namespace themes
namespace look {
utils::Result<Value> set_colors(WindowedApp& app, const Value& params);
utils::Result<Value> set_text(WindowedApp& app, const Value& params);
utils::Result<Value> set_flag(WindowedApp& app, const Value& params);
utils::Result<Value> set_enabled(WindowedApp& app, const Value& params);
utils::Result<Value> reset(WindowedApp& app, const Value& params);
} // namespace look
namespace colors {
utils::Result<Value> save(WindowedApp& app, const Value& params);
utils::Result<Value> remove(WindowedApp& app, const Value& params);
} // namespace colors
namespace files {
void choose(WindowedApp& app, const Value& params, Done done);
} // namespace files
namespace images {
void store(WindowedApp& app, const Value& params, Done done);
} // namespace images
namespace updates {
void check(WindowedApp& app, const Value& params, Done done);
utils::Result<Value> saved_offer(WindowedApp& app, const Value& params);
utils::Result<Value> install(WindowedApp& app, const Value& params);
utils::Result<Value> clear_stale_failure(WindowedApp& app, const Value& params);
} // namespace updates

} // namespace bridge
