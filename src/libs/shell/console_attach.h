#pragma once
// Console mode's hook-up to the terminal that started it. On Linux a process
// always keeps the streams it was started with, so there is nothing to attach;
// what remains is making standard output line-buffered, so every line reaches
// a terminal, pipe or file as soon as it is written. Runs once per process;
// later calls return at once. Main thread, before anything is printed.

namespace libs::shell {

void attach_parent_console();

} // namespace libs::shell
