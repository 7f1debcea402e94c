#include "libs/shell/file_dialogs.h"

#include "libs/shell/fake_window.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;
using Answer = std::optional<fs::path>;

std::vector<Answer> take(libs::shell::DialogAnswers& answers, int count)
{
    std::vector<Answer> out;
    for (int i = 0; i < count; ++i)
        out.push_back(answers.next());
    return out;
}

TEST(DialogAnswers, EachDialogTakesTheNextLine)
{
    struct Case {
        const char* name;
        std::string_view content;
        std::vector<Answer> expected;
    };
    const Case cases[] = {
        { "lines in order, then the end", "/a/one.zip\n/b/two.png\n",
            { fs::path("/a/one.zip"), fs::path("/b/two.png"), std::nullopt, std::nullopt } },
        { "an empty line is one cancelled dialog", "\n/a/after.zip\n", { std::nullopt, fs::path("/a/after.zip") } },
        { "a last line without its line break", "/a/x\n/a/last",
            { fs::path("/a/x"), fs::path("/a/last"), std::nullopt } },
        { "spaces belong to the path", " /a/b c \n", { fs::path(" /a/b c ") } },
        { "an empty file", "", { std::nullopt, std::nullopt } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        test::write_file(dir / "answers", c.content);
        libs::shell::DialogAnswers answers(dir / "answers");
        EXPECT_EQ(take(answers, static_cast<int>(c.expected.size())), c.expected);
    }
}

TEST(DialogAnswers, LinesAddedLaterAnswerLaterDialogs)
{
    test::TempDir dir;
    test::write_file(dir / "answers", "/a/first\n");
    libs::shell::DialogAnswers answers(dir / "answers");
    EXPECT_EQ(answers.next(), fs::path("/a/first"));
    EXPECT_EQ(answers.next(), std::nullopt) << "the end of the file";
    std::ofstream(dir / "answers", std::ios::app) << "\n/a/third\n";
    EXPECT_EQ(answers.next(), std::nullopt) << "the added empty line";
    EXPECT_EQ(answers.next(), fs::path("/a/third"));
}

TEST(DialogAnswers, AMissingFileCancelsEveryDialog)
{
    test::TempDir dir;
    libs::shell::DialogAnswers answers(dir / "none");
    EXPECT_EQ(answers.next(), std::nullopt);
    test::write_file(dir / "none", "/a/now\n");
    EXPECT_EQ(answers.next(), fs::path("/a/now"));
}

TEST(FileDialogs, AnswersReplaceTheDialogAndArriveLater)
{
    test::TempDir dir;
    test::write_file(dir / "answers", "/a/picked.png\n");
    libs::shell::DialogAnswers answers(dir / "answers");
    test::FakeWindow window;
    std::vector<std::function<void()>> posted;
    auto post = [&posted](std::function<void()> task) { posted.push_back(std::move(task)); };

    std::vector<Answer> got;
    libs::shell::FileDialog dialog { libs::shell::FileDialog::Kind::Open, "Pick an image", { { "Images", { "png" } } },
        "" };
    libs::shell::choose(window, &answers, post, dialog, [&got](Answer a) { got.push_back(std::move(a)); });
    libs::shell::choose(window, &answers, post, dialog, [&got](Answer a) { got.push_back(std::move(a)); });
    EXPECT_TRUE(got.empty()) << "never inside the call";
    EXPECT_TRUE(window.dialogs.empty()) << "no dialog is shown";
    for (auto& task : posted)
        task();
    EXPECT_EQ(got, (std::vector<Answer> { fs::path("/a/picked.png"), std::nullopt }));
}

TEST(FileDialogs, WithoutAnswersTheWindowShowsTheDialog)
{
    test::FakeWindow window;
    bool posted = false;
    libs::shell::FileDialog dialog { libs::shell::FileDialog::Kind::Save, "Share theme",
        { { "Clackwave theme", { "kxtheme" } } }, "Night.kxtheme" };
    libs::shell::choose(
        window, nullptr, [&posted](std::function<void()>) { posted = true; }, dialog, [](Answer) {});
    ASSERT_EQ(window.dialogs.size(), 1u);
    EXPECT_FALSE(posted);
    EXPECT_EQ(window.dialogs[0].kind, libs::shell::FileDialog::Kind::Save);
    EXPECT_EQ(window.dialogs[0].title, "Share theme");
    EXPECT_EQ(window.dialogs[0].suggested_name, "Night.kxtheme");
    EXPECT_EQ(window.dialogs[0].filters[0].extensions, std::vector<std::string> { "kxtheme" });
}

} // namespace
