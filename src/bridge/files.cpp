// files.*: the page asks for a file through the desktop's dialog and gets a
// token for it, never its path.
#include "bridge/bridge.h"

#include "libs/shell/file_dialogs.h"
#include "libs/shell/file_tokens.h"
#include "utils/text.h"

#include <array>

namespace bridge::files {

namespace {

namespace tokens = libs::shell::file_tokens;
namespace dialogs = libs::shell::file_dialogs;

struct Choice {
    std::string_view purpose;
    tokens::Purpose token_purpose;
    std::string_view title;
    std::string_view filter;
    std::initializer_list<const char*> extensions;
};

const std::array<Choice, 3> CHOICES { {
    { "pack_zip", tokens::Purpose::PackZip, "Select Sound Pack ZIP File", "ZIP Files", { "zip" } },
    { "image", tokens::Purpose::Image, "Pick an image", "Images", { "png", "jpg", "jpeg", "gif", "webp", "bmp" } },
    { "mood_sound", tokens::Purpose::MoodSound, "Add your own sound", "Sounds",
        { "mp3", "wav", "ogg", "flac", "m4a" } },
} };

} // namespace

void choose(WindowedApp& app, const Value& params, Done done)
{
    const std::string& purpose = params.find("purpose")->as_string();
    const Choice* choice = nullptr;
    for (const auto& candidate : CHOICES)
        if (candidate.purpose == purpose)
            choice = &candidate;
    if (!choice)
        return done(utils::Error("There is no file purpose \"" + purpose + "\"."));
    dialogs::FileFilter filter { std::string(choice->filter), { choice->extensions.begin(), choice->extensions.end() } };
    dialogs::choose_open(app, std::string(choice->title), std::move(filter),
        [done = std::move(done), token_purpose = choice->token_purpose](std::optional<std::filesystem::path> path) {
            if (!path)
                return done(Value());
            std::string name = path->filename().string();
            auto out = Value::object();
            out.set("file_name", utils::text::is_valid_utf8(name) ? name : std::string());
            out.set("token", tokens::issue(token_purpose, *path));
            done(std::move(out));
        });
}

} // namespace bridge::files
