#pragma once
// Console mode (--headless): key and click sounds without window, tray or
// mood player. A loop on the main thread reacts only to the mute shortcut,
// which switches the sound for this run without saving the setting. Ctrl+C
// ends the process.

#include "libs/cli.h"

namespace libs::console_mode {

// Runs until the console control channel closes (in practice until Ctrl+C).
void run_headless(const libs::cli::CliArgs& args);

// Ctrl+C ends the process at once with exit code 0: nothing is saved at
// exit, every store was written when it changed. Installed before any
// thread starts.
void end_on_interrupt();

} // namespace libs::console_mode
