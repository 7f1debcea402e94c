#pragma once
// The program's start-up: chooses the mode (input worker, console, windowed),
// keeps one running copy, hands launch links to a running copy and prepares
// the shared state the later parts expect. Runs on the main thread.

#include "libs/cli.h"

namespace libs::startup {

// The whole start-up and run; gives the process's exit code.
int run(libs::cli::Args args);

} // namespace libs::startup
