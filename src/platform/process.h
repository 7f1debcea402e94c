#pragma once
// Starting other programs without a shell, and facts about our own process.
// Any thread may call these.

#include "platform/file.h"
#include "utils/result.h"

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace platform {

// The running executable's path (resolved, absolute).
utils::Result<std::filesystem::path> executable_path();

// The current working folder.
utils::Result<std::filesystem::path> working_dir();

enum class StdStream {
    Inherit, // the child shares ours
    Null,    // /dev/null
    Pipe,    // a pipe whose other end we keep
};

struct SpawnOptions {
    std::filesystem::path program;      // run as given, never looked up in PATH
    std::vector<std::string> arguments; // argv[1..]; argv[0] is the program path
    StdStream stdin_mode = StdStream::Null;
    StdStream stdout_mode = StdStream::Inherit;
    StdStream stderr_mode = StdStream::Inherit;
    // The child gets SIGTERM when the thread that spawned it ends (Linux ties
    // the parent-death signal to that thread), so spawn from a long-lived one.
    bool die_with_parent = false;
};

// A started child. Our ends of its pipes are close-on-exec, so other children
// never inherit them. The child is not waited for unless wait() is called.
struct Child {
    pid_t pid = -1;
    Fd stdin_pipe;  // write end, when stdin_mode is Pipe
    Fd stdout_pipe; // read end, when stdout_mode is Pipe
    Fd stderr_pipe; // read end, when stderr_mode is Pipe
};

utils::Result<Child> spawn(const SpawnOptions& options);

// Waits for a child to end; its exit status as waitpid gives it.
utils::Result<int> wait_child(pid_t pid);

} // namespace platform
