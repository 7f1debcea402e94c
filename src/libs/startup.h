#pragma once
// The program's start-up: chooses the mode (input worker, console, windowed),
// keeps one running copy, hands launch links to a running copy and prepares
// the shared state the later parts expect. Runs on the main thread.

#include "libs/cli.h"
#include "libs/input_worker_host.h"
#include "libs/shell/windowed_app.h"

namespace libs::startup {

// Whether the window starts on screen: a link dispatched at start always
// shows it; else --minimized, `start_hidden`, or an auto-start with
// `start_minimized` hide it.
struct VisibilityInputs {
    bool link_dispatched;
    bool minimized_switch;
    bool start_hidden;
    bool auto_start;
    bool start_minimized;
};
bool visible_at_start(const VisibilityInputs& inputs);

// The input host's filter settings, read from the settings store.
libs::input_worker_host::InputSettings input_settings_from_config();

// The whole start-up and run; gives the process's exit code. The windowed
// mode's bridge comes from the layer above.
int run(std::vector<std::string> args, const libs::shell::windowed_app::BridgeFactory& bridge);

} // namespace libs::startup
