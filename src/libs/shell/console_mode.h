#pragma once
// Console mode (--headless): key and click sounds without window, tray or
// mood player. A loop on the main thread reacts only to the mute shortcut,
// which switches the sound for this run without saving the setting. Ctrl+C,
// SIGTERM and SIGHUP end the process (platform/ending.h).

#include "libs/shell/cli.h"

namespace libs::shell {

// Runs until the console control channel closes (in practice until an
// ending signal).
void run_headless(const CliArgs& args);

} // namespace libs::shell
