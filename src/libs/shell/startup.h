#pragma once
// The program's start-up: chooses the mode (input worker, console, windowed),
// keeps one running copy, hands launch links to a running copy and prepares
// the shared state the later parts expect. Runs on the main thread.

#include "libs/input/input_worker_host.h"
#include "libs/shell/cli.h"
#include "libs/shell/windowed_app.h"

namespace libs::shell {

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
libs::input::InputSettings input_settings_from_config();

// The whole start-up and run; gives the process's exit code. The windowed
// mode's bridge comes from the layer above.
int run_program(std::vector<std::string> args, const BridgeFactory& bridge);

} // namespace libs::shell
