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

struct Command {
    std::string_view method;
    std::span<const Field> fields;
    Body body;
};

// Every command, in the order of the page's list.
std::span<const Command> command_table();
// Every push event, in the order the pump sends them within one change.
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

// The reply's JSON text for one request text.
std::string handle(WindowedApp& app, std::string_view view_uri, std::string_view request);

libs::shell::windowed_app::BridgeHandler make_handler(WindowedApp& app);

// The settings as config.get replies them, noted as sent so the pump does not
// push the same change again.
Value config_reply(WindowedApp& app);
// The volume of a request: a finite number within 0..max.
utils::Result<float> checked_volume(const Value& value, double max);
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
namespace packs {
utils::Result<Value> list(WindowedApp& app, const Value& params);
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
} // namespace mood
namespace log {
utils::Result<Value> lines(WindowedApp& app, const Value& params);
utils::Result<Value> verbose(WindowedApp& app, const Value& params);
utils::Result<Value> set_verbose(WindowedApp& app, const Value& params);
utils::Result<Value> export_file(WindowedApp& app, const Value& params);
} // namespace log
namespace themes {
utils::Result<Value> open_file(WindowedApp& app, const Value& params);
utils::Result<Value> put_on(WindowedApp& app, const Value& params);
utils::Result<Value> undo_look(WindowedApp& app, const Value& params);
} // namespace themes
namespace images {
utils::Result<Value> store(WindowedApp& app, const Value& params);
} // namespace images
namespace updates {
utils::Result<Value> install(WindowedApp& app, const Value& params);
} // namespace updates

} // namespace bridge
