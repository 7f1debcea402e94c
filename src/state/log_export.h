#pragma once
// The export of the in-memory log to a text file in the private temp folder,
// with the user's login name masked. Any thread.

#include "utils/result.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace state {

// Writes the whole ring with a header into "clackwave-logs" in the private
// temp folder; gives the file's path or the sentence for the user.
utils::Result<std::string> export_logs();
// The text with the user's login name masked as "[username]" wherever it
// stands as a whole path component.
std::string redact_login_name(std::string_view text);
// Opens the file manager on the exported file (or any file: "Show file" of
// a notice); failures are only logged. `show` does the showing, the
// desktop's by default.
using FileShower = utils::Result<void> (*)(const std::filesystem::path& file);
void reveal_log_file(std::string_view path, FileShower show = nullptr);

} // namespace state
