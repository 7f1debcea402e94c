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
// SIGKILL to a child; its failure (the child is gone) is not reported.
void kill_child(pid_t pid);

// Waits for a child to end; its exit status as waitpid gives it.
utils::Result<int> wait_child(pid_t pid);
// A status wait_child gave as an exit code: 128 plus the signal for a child
// a signal ended.
int exit_code_of(int status);

// getpid(2).
pid_t process_id();
// _exit(2): the process ends at once, without flushing or exit handlers.
[[noreturn]] void exit_now(int code);
// SIGPIPE ignored: a write to a pipe nobody reads fails with EPIPE instead
// of ending the process.
void ignore_broken_pipes();
// The calling thread's name as the system shows it (at most 15 bytes).
void name_this_thread(const char* name);
// One getrandom(2) of at most `size` bytes from the kernel's pool: the count
// it gave, or the error (EINTR when a signal came first).
utils::Result<std::size_t> random_some(void* buffer, std::size_t size);

} // namespace platform
