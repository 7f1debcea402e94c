// The addresses of a build whose CLACKWAVE_PACK_EDITOR_BASE is
// "https://editor.example.org/" (this test's own compile definition).
#include "libs/online/services.h"

#include <gtest/gtest.h>

namespace {

TEST(PackEditorOption, TheBuildsAddressIsTheEditorsWithoutItsTrailingSlash)
{
    auto services = libs::online::Services::from_build();
    EXPECT_EQ(services.pack_editor_base, "https://editor.example.org");
    EXPECT_EQ(libs::online::https_host(*services.pack_editor_base), "editor.example.org");
}

} // namespace
