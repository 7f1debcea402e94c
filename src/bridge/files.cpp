// files.*: the page asks for a file through the desktop's dialog and gets a
// token for it, never its path.
#include "bridge/bridge.h"
#include "bridge/page_records.h"

#include "libs/shell/file_dialogs.h"
#include "libs/shell/file_tokens.h"
#include "utils/text.h"

#include <array>

namespace bridge::files {

namespace {

struct Choice {
    libs::shell::Purpose token_purpose;
    std::string_view title;
    std::string_view filter;
    std::initializer_list<const char*> extensions;
};

// In the order of FilePurpose.
const std::array<Choice, 3> CHOICES { {
    { libs::shell::Purpose::PackZip, "Select Sound Pack ZIP File", "ZIP Files", { "zip" } },
    { libs::shell::Purpose::Image, "Pick an image", "Images", { "png", "jpg", "jpeg", "gif", "webp", "bmp" } },
    { libs::shell::Purpose::MoodSound, "Add your own sound", "Sounds", { "mp3", "wav", "ogg", "flac", "m4a" } },
} };
static_assert(CHOICES.size() == FILE_PURPOSE_NAMES.size());

} // namespace

void choose(WindowedApp& app, const PurposeParams& params, Done done)
{
    const Choice* choice = &CHOICES[std::size_t(params.purpose)];
    libs::shell::FileFilter filter { std::string(choice->filter),
        { choice->extensions.begin(), choice->extensions.end() } };
    libs::shell::choose_open(app, std::string(choice->title), std::move(filter),
        [done = std::move(done), token_purpose = choice->token_purpose](std::optional<std::filesystem::path> path) {
            if (!path)
                return done(Value());
            std::string name = path->filename().string();
            done(utils::json::record_value(ChosenFile { utils::is_valid_utf8(name) ? name : std::string(),
                libs::shell::issue(token_purpose, *path) }));
        });
}

} // namespace bridge::files
