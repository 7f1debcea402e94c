#include "libs/shell/file_tokens.h"

#include <gtest/gtest.h>

using namespace libs::shell;

TEST(FileTokens, ATokenNamesItsPathForItsPurposeUntilTheNextOne)
{
    std::string first = issue(Purpose::ThemeFile, "/tmp/a.kxtheme");
    std::string image = issue(Purpose::Image, "/tmp/b.png");
    EXPECT_NE(first, image);
    EXPECT_EQ(find(Purpose::ThemeFile, first), std::filesystem::path("/tmp/a.kxtheme"));
    EXPECT_EQ(find(Purpose::Image, image), std::filesystem::path("/tmp/b.png"));
    // A token is no path and works for no other purpose.
    EXPECT_FALSE(find(Purpose::Image, first));
    EXPECT_FALSE(find(Purpose::ThemeFile, "/tmp/a.kxtheme"));
    EXPECT_FALSE(find(Purpose::ThemeFile, ""));

    std::string second = issue(Purpose::ThemeFile, "/tmp/c.kxtheme");
    EXPECT_NE(first, second);
    EXPECT_FALSE(find(Purpose::ThemeFile, first)) << "the older token is gone";
    EXPECT_EQ(find(Purpose::ThemeFile, second), std::filesystem::path("/tmp/c.kxtheme"));
    EXPECT_EQ(find(Purpose::Image, image), std::filesystem::path("/tmp/b.png")) << "other purposes keep theirs";
}
