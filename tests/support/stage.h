#pragma once
// The staged program (the build tree's installed-copy layout) for tests
// that run it from outside.

#include <filesystem>

namespace test {

// The staged executable.
std::filesystem::path staged_program();

// Copies the stage into `to` without its data/ folder: a run of the staged
// program (scripts/run.sh) leaves its settings there, and a copy must start
// as a fresh install does.
void copy_stage(const std::filesystem::path& to);

} // namespace test
