#include "libs/shell/startup.h"

#include <gtest/gtest.h>

#include <vector>

TEST(Startup, VisibleAtStart)
{
    struct Case {
        const char* name;
        libs::shell::VisibilityInputs inputs;
        bool visible;
    };
    const std::vector<Case> cases = {
        { "plain launch", { false, false, false, false, false }, true },
        { "link wins over --minimized", { true, true, true, true, true }, true },
        { "--minimized", { false, true, false, false, false }, false },
        { "start_hidden without --minimized", { false, false, true, false, false }, false },
        { "auto-start minimised, manual launch", { false, false, false, true, true }, false },
        { "auto-start shown", { false, false, false, true, false }, true },
        { "start_minimized alone has no effect", { false, false, false, false, true }, true },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(libs::shell::visible_at_start(c.inputs), c.visible);
    }
}
