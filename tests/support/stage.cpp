#include "support/stage.h"

namespace test {

namespace fs = std::filesystem;

fs::path staged_program()
{
    return fs::path(CW_STAGE_DIR) / "clackwave";
}

void copy_stage(const fs::path& to)
{
    fs::create_directories(to);
    for (const auto& entry : fs::directory_iterator(CW_STAGE_DIR)) {
        if (entry.path().filename() == "data")
            continue;
        fs::copy(entry.path(), to / entry.path().filename(),
            fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    }
}

} // namespace test
