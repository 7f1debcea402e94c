#pragma once
// The file dialogs of the windowed program: open and save, over the main
// window. In a test build run with CLACKWAVE_TEST_DIALOG_ANSWERS, each
// dialog takes the next line of that file as its answer instead of showing
// itself (an empty line or the end of the file: cancelled).
//
// Interface thread; `chosen` runs later, once, on the interface thread
// (never before the call returns).

#include "libs/shell/windowed_app.h"
#include "platform/window_host.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace libs::shell {

using platform::FileChosen;
using platform::FileDialog;
using platform::FileFilter;

void choose_open(WindowedApp& app, std::string title, FileFilter filter, FileChosen chosen);
void choose_save(WindowedApp& app, std::string title, FileFilter filter, std::string suggested_name, FileChosen chosen);

// The answers of a test run, one line a dialog. The file is read again for
// every dialog, so a test may add lines while the program runs; the end of
// the file takes no line, an empty one does.
class DialogAnswers {
public:
    explicit DialogAnswers(std::filesystem::path file) : m_file(std::move(file)) {}
    // The next answer: a path, or nothing for cancelled.
    std::optional<std::filesystem::path> next();

private:
    std::filesystem::path m_file;
    std::size_t m_taken = 0;
};

// What choose_open and choose_save run on: the dialog over `window`, or, with
// `answers`, the next answer handed to `post` instead.
void choose(platform::Window& window, DialogAnswers* answers, const std::function<void(std::function<void()>)>& post,
    const FileDialog& dialog, FileChosen chosen);

} // namespace libs::shell
