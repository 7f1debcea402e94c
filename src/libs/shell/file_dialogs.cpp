#include "libs/shell/file_dialogs.h"

#include "libs/shell/test_hooks.h"
#include "platform/file.h"

namespace libs::shell {

namespace {

// The test run's answers, when it has some; one set for the process.
DialogAnswers* test_answers()
{
    static std::optional<DialogAnswers> answers = []() -> std::optional<DialogAnswers> {
        if (auto file = dialog_answers_file())
            return DialogAnswers(*file);
        return std::nullopt;
    }();
    return answers ? &*answers : nullptr;
}

void show(WindowedApp& app, const FileDialog& dialog, FileChosen chosen)
{
    choose(
        app.window(), test_answers(), [&app](std::function<void()> task) { app.post(std::move(task)); }, dialog,
        std::move(chosen));
}

} // namespace

std::optional<std::filesystem::path> DialogAnswers::next()
{
    // An unreadable file is the end of the answers.
    auto content = platform::read_file(m_file);
    if (content.is_error())
        return std::nullopt;
    std::string_view rest = content.value();
    for (std::size_t skipped = 0; skipped < m_taken; ++skipped) {
        auto end = rest.find('\n');
        if (end == std::string_view::npos)
            return std::nullopt;
        rest.remove_prefix(end + 1);
    }
    if (rest.empty())
        return std::nullopt;
    ++m_taken;
    std::string_view line = rest.substr(0, rest.find('\n'));
    if (line.empty())
        return std::nullopt;
    return std::filesystem::path(std::string(line));
}

void choose(platform::Window& window, DialogAnswers* answers, const std::function<void(std::function<void()>)>& post,
    const FileDialog& dialog, FileChosen chosen)
{
    if (!answers)
        return window.choose_file(dialog, std::move(chosen));
    post([answer = answers->next(), chosen = std::move(chosen)]() mutable { chosen(std::move(answer)); });
}

void choose_open(WindowedApp& app, std::string title, FileFilter filter, FileChosen chosen)
{
    FileDialog dialog;
    dialog.kind = FileDialog::Kind::Open;
    dialog.title = std::move(title);
    dialog.filters.push_back(std::move(filter));
    show(app, dialog, std::move(chosen));
}

void choose_save(WindowedApp& app, std::string title, FileFilter filter, std::string suggested_name, FileChosen chosen)
{
    FileDialog dialog;
    dialog.kind = FileDialog::Kind::Save;
    dialog.title = std::move(title);
    dialog.filters.push_back(std::move(filter));
    dialog.suggested_name = std::move(suggested_name);
    show(app, dialog, std::move(chosen));
}

} // namespace libs::shell
