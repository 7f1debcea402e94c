// The test binary doubles as the input worker, so the host's real spawn
// (/proc/self/exe --input-worker) can be tested in-process.
#include "libs/input/input_worker.h"

#include <gtest/gtest.h>

#include <string_view>

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--input-worker")
            return libs::input::run_input_worker();
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
