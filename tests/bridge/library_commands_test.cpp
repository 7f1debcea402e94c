// What the library dialogs' commands send the page and hold for it, and the
// links and theme files that wait until a page is up to hear them.
#include "bridge/library_records.h"
#include "libs/online/library_flows.h"
#include "libs/shell/page_inbox.h"

#include <gtest/gtest.h>

#include <deque>
#include <regex>

namespace {

using utils::json::Value;
using Kind = state::soundpack_library::InstalledVersion::Kind;

// On one line, without the pretty print's spaces (the fixtures' texts have none).
std::string compact(const Value& value)
{
    std::string out;
    bool line_start = false;
    for (char c : utils::json::to_pretty_string(value)) {
        if (c == '\n') {
            line_start = true;
            continue;
        }
        if (line_start && c == ' ')
            continue;
        line_start = false;
        out += c;
    }
    return std::regex_replace(out, std::regex("\": "), "\":");
}

// The page reads the record by the library's own keys (its type is written
// from the same fields).
TEST(LibraryRecords, APackCarriesThePagesKeys)
{
    bridge::LibraryPack pack;
    pack.id = "kx-0123456789abcdef0123456789abcdef";
    pack.name = "Lib";
    pack.type = "mouse";
    pack.category = "keyboard";
    pack.revision = 7;
    pack.checksum = "AB";
    pack.zip_size = 1'048'576;
    Value value = bridge::pack_value(pack);
    EXPECT_EQ(compact(value),
        R"({"id":"kx-0123456789abcdef0123456789abcdef","name":"Lib","author":null,)"
        R"("type":"mouse","category":"keyboard","revision":7,"checksum":"AB","zipSize":1048576})");
}

TEST(LibraryRecords, InstalledStates)
{
    struct Case {
        Kind kind;
        std::uint64_t version;
        const char* shown;
    };
    const Case cases[] = {
        { Kind::NotInstalled, 0, R"({"state":"not_installed"})" },
        // Updating is offered whether or not the version could be read.
        { Kind::VersionUnreadable, 0, R"({"state":"installed","version":null})" },
        { Kind::Older, 6, R"({"state":"installed","version":6})" },
        { Kind::SameOrNewer, 7, R"({"state":"up_to_date","version":7})" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(compact(bridge::install_state_value({ c.kind, c.version })), c.shown);
}

TEST(LibraryRecords, TheLibrarysTextsReplaceTheFilesWhereItHasThem)
{
    state::ThemeFile file;
    file.name = "File name";
    file.author = "File author";
    file.description = "File text";
    bridge::LibraryTheme theme;
    theme.name = "Library name";

    auto kept = bridge::with_library_texts(file, theme);
    EXPECT_EQ(kept.name, "Library name");
    EXPECT_EQ(kept.author, "File author");
    EXPECT_EQ(kept.description, "File text");

    theme.author = "Library author";
    theme.description = "Library text";
    auto replaced = bridge::with_library_texts(file, theme);
    EXPECT_EQ(replaced.author, "Library author");
    EXPECT_EQ(replaced.description, "Library text");
}

TEST(LibraryRecords, ALookupServesOneUseAndTheLatestCounts)
{
    libs::online::Held<std::string> held;
    EXPECT_FALSE(held.take("kx-a"));
    held.keep("kx-a", "first");
    held.keep("kx-b", "other");
    held.keep("kx-a", "second");
    EXPECT_EQ(held.take("kx-a"), "second");
    EXPECT_FALSE(held.take("kx-a"));
    EXPECT_EQ(held.take("kx-b"), "other");
}

// Links wait for a page that has mounted; a reloading page gets what is
// still waiting once it has mounted again.
TEST(PageInbox, LinksWaitForAMountedPage)
{
    using libs::shell::PageInbox;
    std::deque<std::string> packs { "kx-1", "kx-2" };
    std::deque<std::string> themes { "th-1" };
    auto queue = [](std::deque<std::string>& items, const char* key) {
        return [&items, key]() -> std::optional<Value> {
            if (items.empty())
                return std::nullopt;
            auto data = Value::object();
            data.set(key, items.front());
            items.pop_front();
            return data;
        };
    };
    PageInbox inbox;
    inbox.add(libs::shell::PushEvent::PackLink, queue(packs, "pack_id"));
    inbox.add(libs::shell::PushEvent::ThemeLink, queue(themes, "theme_id"));
    std::vector<std::string> pushed;
    auto push = [&](std::string_view event, const Value& data) {
        pushed.push_back(std::string(event) + compact(data));
    };

    inbox.deliver(push);
    EXPECT_TRUE(pushed.empty());
    EXPECT_EQ(packs.size(), 2u) << "nothing is taken from a queue before the page is up";

    inbox.page_mounted();
    inbox.deliver(push);
    EXPECT_EQ(pushed,
        (std::vector<std::string> { R"(packLink{"pack_id":"kx-1"})", R"(packLink{"pack_id":"kx-2"})",
            R"(themeLink{"theme_id":"th-1"})" }));

    pushed.clear();
    inbox.page_loading();
    packs.push_back("kx-3");
    inbox.deliver(push);
    EXPECT_TRUE(pushed.empty());
    inbox.page_mounted();
    inbox.deliver(push);
    EXPECT_EQ(pushed, (std::vector<std::string> { R"(packLink{"pack_id":"kx-3"})" }));
    inbox.deliver(push);
    EXPECT_EQ(pushed.size(), 1u) << "each item is pushed once";
}

} // namespace
