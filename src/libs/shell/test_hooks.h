#pragma once
// The hooks of test builds (CLACKWAVE_TEST_HOOKS=ON). A release build
// compiles this file without them: every function then reports no hook and
// changes nothing, whatever the command line or environment says.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace libs::shell {

// Whether this build has the hooks.
bool available();
// Removes every "--automation" from the arguments and says whether there
// was one; a release build leaves the arguments alone and says false.
bool take_automation_flag(std::vector<std::string>& args);
// CLACKWAVE_TEST_OPENED: the file that collects opened addresses.
std::optional<std::filesystem::path> opened_file();
// CLACKWAVE_TEST_DIALOG_ANSWERS: the file whose lines answer file dialogs.
std::optional<std::filesystem::path> dialog_answers_file();

} // namespace libs::shell
