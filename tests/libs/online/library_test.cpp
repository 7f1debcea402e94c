// The library client against a local library: records, every error
// sentence, downloads with their caps and checksums, and a pack going
// through the existing ZIP install.
#include "libs/online/library_flows.h"
#include "state/soundpack_library/soundpack_library.h"
#include "utils/sha256.h"

#include "libs/online/local_server.h"
#include "libs/online/online_support.h"
#include "state/soundpack_library/pack_test_util.h"

#include <gtest/gtest.h>

#include <atomic>

namespace online = libs::online;

namespace {

const std::string PACK_ID = "kx-0123456789abcdef0123456789abcdef";
const std::string THEME_ID = "th-fedcba9876543210fedcba9876543210";

std::string pack_json(const std::string& id, const std::string& checksum, std::uint64_t size,
    const std::string& extra = {})
{
    return R"({"pack":{"id":")" + id
        + R"(","name":"Lib Pack","author":null,"category":"keyboard","revision":7,"checksum":")" + checksum
        + R"(","zipSize":)" + std::to_string(size) + extra + "}}";
}

std::string theme_json(const std::string& checksum, std::uint64_t size)
{
    return R"({"theme":{"id":")" + THEME_ID
        + R"(","name":"  Night\nOwl \t Cat ","author":"   ","description":"line one\nline two",)"
          R"("colorsLabel":" ","hasLogo":true,"hasBackground":false,"size":)"
        + std::to_string(size) + R"(,"checksum":")" + checksum + R"("}})";
}

// A library whose answers the test sets.
struct Library {
    test::LocalServer server;
    int status = 200;
    std::string description;
    int download_status = 200;
    std::string download;
    std::atomic<int> requests { 0 };

    Library()
    {
        auto describe = [this](const httplib::Request&, httplib::Response& response) {
            ++requests;
            response.status = status;
            response.set_content(description, "application/json");
        };
        auto serve = [this](const httplib::Request&, httplib::Response& response) {
            ++requests;
            response.status = download_status;
            response.set_content(download, "application/octet-stream");
        };
        server.routes().Get(R"(/api/sound-packs/([^/]+))", describe);
        server.routes().Get(R"(/api/themes/([^/]+))", describe);
        server.routes().Get(R"(/api/sound-packs/([^/]+)/download)", serve);
        server.routes().Get(R"(/api/themes/([^/]+)/download)", serve);
        server.start();
    }
};

class LibraryClient : public ::testing::Test {
protected:
    libs::online::LibraryContext context()
    {
        return { test::local_services(library.server.base()), dir.path() / "data" };
    }
    std::vector<std::string> downloads() { return test::listing(dir.path() / "data" / "downloads"); }

    test::Utf8TempDir dir;
    Library library;
};

} // namespace

TEST_F(LibraryClient, Records)
{
    auto pack = libs::online::read_pack_response(
        pack_json(PACK_ID, "ab", 10, R"(,"type":"mouse","downloads":99,"tags":["x"])"));
    ASSERT_TRUE(pack.is_ok()) << pack.error().message();
    EXPECT_EQ(pack->kind(), "mouse");
    EXPECT_FALSE(pack->author.has_value());
    EXPECT_EQ(pack->revision, 7u);
    EXPECT_EQ(pack->zip_size, 10u);

    auto as_array = libs::online::read_pack_response(
        R"({"pack":[")" + PACK_ID + R"(","N","A",null,"keyboard",1,"c",2]})");
    ASSERT_TRUE(as_array.is_ok()) << as_array.error().message();
    EXPECT_EQ(as_array->author, "A");
    EXPECT_EQ(as_array->kind(), "keyboard");

    const std::vector<std::string> unreadable = {
        R"({"pack":{"id":"x","name":"N","category":"keyboard","checksum":"c","zipSize":2}})", // no revision
        pack_json(PACK_ID, "c", 2) + " x",
        R"({"pack":{"id":"x","id":"y","name":"N","category":"keyboard","revision":1,"checksum":"c","zipSize":2}})",
        R"({"pack":{"id":"x","name":"N","category":"keyboard","revision":-1,"checksum":"c","zipSize":2}})",
        R"({"pack":{"id":"x","name":"N","category":"keyboard","revision":1.5,"checksum":"c","zipSize":2}})",
        R"({"theme":{"id":"x","name":"N","colorsLabel":"c","hasBackground":false,"size":1,"checksum":"c"}})", // no
                                                                                                              // hasLogo
    };
    for (const auto& text : unreadable) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(
            libs::online::read_pack_response(text).is_error() && libs::online::read_theme_response(text).is_error());
    }
}

TEST_F(LibraryClient, DescriptionAnswers)
{
    struct Case {
        const char* name;
        int status;
        std::string body;
        std::string error; // empty: read
    };
    std::string good = pack_json(PACK_ID, "c", 2);
    std::string exactly_limit = good + std::string(libs::online::DESCRIPTION_MAX_BYTES - good.size(), ' ');
    const std::vector<Case> cases = {
        { "good", 200, good, "" },
        { "exactly the limit", 200, exactly_limit, "" },
        { "one byte over", 200, exactly_limit + " ", "The sound pack library sent something this app cannot read." },
        { "gone", 404, "", "This sound pack is not in the library any more." },
        { "error", 503, "", "The sound pack library answered with an error (503 Service Unavailable)." },
        { "odd status", 599, "", "The sound pack library answered with an error (599 <unknown status code>)." },
        { "not the record", 200, R"({"theme":{}})", "The sound pack library sent something this app cannot read." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        library.status = c.status;
        library.description = c.body;
        auto pack = libs::online::fetch_pack(context(), PACK_ID);
        if (c.error.empty()) {
            ASSERT_TRUE(pack.is_ok()) << pack.error().message();
            EXPECT_EQ(pack->id, PACK_ID);
        } else {
            ASSERT_TRUE(pack.is_error());
            EXPECT_EQ(pack.error().message(), c.error);
        }
    }
    library.status = 404;
    EXPECT_EQ(libs::online::fetch_theme(context(), THEME_ID).error().message(),
        "This theme is not in the library any more.");

    // Nobody listening.
    auto closed = context();
    closed.services.web_service_base = "http://127.0.0.1:1";
    EXPECT_EQ(libs::online::fetch_pack(closed, PACK_ID).error().message(),
        "Could not reach the sound pack library. Check your connection and try again.");

    // No address in this build: nothing is sent.
    auto none = context();
    none.services.web_service_base.reset();
    int before = library.requests.load();
    EXPECT_EQ(libs::online::fetch_pack(none, PACK_ID).error().message(), online::NO_WEB_SERVICE);
    EXPECT_EQ(libs::online::download_theme(none, libs::online::LibraryTheme {}).error().message(),
        online::NO_WEB_SERVICE);
    EXPECT_EQ(library.requests.load(), before);
}

TEST_F(LibraryClient, Checks)
{
    auto base = *libs::online::read_pack_response(pack_json(PACK_ID, "c", libs::online::PACK_MAX_BYTES));
    struct Case {
        const char* name;
        std::function<void(libs::online::LibraryPack&)> change;
        std::string error;
    };
    const std::vector<Case> cases = {
        { "largest size", [](libs::online::LibraryPack&) {}, "" },
        { "mouse by category", [](libs::online::LibraryPack& p) { p.category = "mouse"; }, "" },
        { "type wins over category",
            [](libs::online::LibraryPack& p) {
                p.type = "keyboard";
                p.category = "other";
            },
            "" },
        { "capital letter", [](libs::online::LibraryPack& p) { p.type = "Keyboard"; },
            "This app cannot install a 'Keyboard' sound pack." },
        { "one byte too large", [](libs::online::LibraryPack& p) { p.zip_size = libs::online::PACK_MAX_BYTES + 1; },
            "This sound pack is too large to install." },
        { "id in other case first",
            [](libs::online::LibraryPack& p) {
                p.id = "kx-0123456789ABCDEF0123456789abcdef";
                p.type = "x";
            },
            "The sound pack library sent a different pack than the one asked for." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto pack = base;
        c.change(pack);
        auto checked = libs::online::check_pack_response(PACK_ID, pack);
        EXPECT_EQ(checked.is_ok() ? std::string() : checked.error().message(), c.error);
    }

    auto theme = *libs::online::read_theme_response(theme_json("c", libs::online::THEME_MAX_BYTES));
    auto cleaned = libs::online::check_theme_response(THEME_ID, theme);
    ASSERT_TRUE(cleaned.is_ok());
    EXPECT_EQ(cleaned->name, "NightOwl Cat"); // control characters go, blank runs become one
    EXPECT_FALSE(cleaned->author.has_value());
    EXPECT_EQ(cleaned->description, "line one line two");
    EXPECT_EQ(cleaned->colors_label, "Custom colors");
    theme.size = libs::online::THEME_MAX_BYTES + 1;
    EXPECT_EQ(libs::online::check_theme_response(THEME_ID, theme).error().message(),
        "This theme is too large to install.");
    theme.size = 1;
    theme.name = " \t\x01 ";
    EXPECT_EQ(libs::online::check_theme_response(THEME_ID, theme).error().message(),
        "The theme library sent a theme without a name.");
}

TEST_F(LibraryClient, PackDownloads)
{
    library.download = "PK fake archive bytes";
    auto pack = *libs::online::read_pack_response(pack_json(PACK_ID, utils::sha256_hex(library.download), 10));
    auto first = libs::online::download_pack(context(), pack);
    auto second = libs::online::download_pack(context(), pack);
    ASSERT_TRUE(first.is_ok()) << first.error().message();
    ASSERT_TRUE(second.is_ok());
    EXPECT_NE(*first, *second);
    EXPECT_EQ(test::read_file(*first), library.download);
    EXPECT_TRUE(first->filename().string().starts_with(PACK_ID + "-"));
    std::filesystem::remove(*first);
    std::filesystem::remove(*second);

    struct Case {
        const char* name;
        int status;
        std::string served;
        std::string checksum;
        std::string error;
    };
    std::string huge(libs::online::PACK_MAX_BYTES + 1, 'z');
    const std::vector<Case> cases = {
        { "damaged", 200, "other bytes", utils::sha256_hex(library.download),
            "The downloaded sound pack is damaged. Try again." },
        { "gone", 404, "", "c", "Could not download the sound pack (404 Not Found)." },
        { "more than declared", 200, huge, utils::sha256_hex(huge), "This sound pack is too large to install." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        library.download_status = c.status;
        library.download = c.served;
        pack.checksum = c.checksum;
        auto result = libs::online::download_pack(context(), pack);
        ASSERT_TRUE(result.is_error());
        EXPECT_EQ(result.error().message(), c.error);
        EXPECT_TRUE(downloads().empty());
    }
}

TEST_F(LibraryClient, ThemeDownloads)
{
    library.download = "theme file bytes";
    auto theme = *libs::online::read_theme_response(theme_json("x", 10));
    std::string upper = utils::sha256_hex(library.download);
    for (char& c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    theme.checksum = upper + "\n";
    auto bytes = libs::online::download_theme(context(), theme);
    ASSERT_TRUE(bytes.is_ok()) << bytes.error().message();
    EXPECT_EQ(*bytes, library.download);

    library.download = "changed";
    EXPECT_EQ(libs::online::download_theme(context(), theme).error().message(),
        "The downloaded theme is damaged. Try again.");
    library.download = std::string(libs::online::THEME_MAX_BYTES + 1, 't');
    EXPECT_EQ(libs::online::download_theme(context(), theme).error().message(), "This theme is too large to install.");
    library.download_status = 404;
    EXPECT_EQ(libs::online::download_theme(context(), theme).error().message(),
        "Could not download the theme (404 Not Found).");
}

TEST_F(LibraryClient, PackGoesThroughTheZipInstall)
{
    auto root = dir.path() / "packs";
    libs::online::LibraryFlowContext flow;
    flow.library = context();
    flow.install_state = [&](std::string_view id, bool mouse, std::uint64_t revision) {
        return state::soundpack_library::installed_pack_version(root / (mouse ? "mouse" : "keyboard") / std::string(id),
            revision);
    };
    flow.install = [&](const std::filesystem::path& archive, std::string_view id,
                       state::soundpack_library::PackKindHint kind) {
        return state::soundpack_library::replace_soundpack_from_zip_in(archive, id, kind, root,
            state::soundpack_library::ReplaceHooks::system());
    };
    int follow_ups = 0;
    flow.after_install = [&] { ++follow_ups; };

    auto zip = test::make_zip(dir.path() / "lib.zip", "deflate",
        nlohmann::json::array(
            { test::text_entry("config.json",
                  R"({"id": ")" + PACK_ID
                      + R"(", "name": "Lib Pack", "author": "a", "version": "7", "definitions": {}, "method": "multi"})"),
                test::text_entry("click.wav", "x") }));
    library.download = test::read_file(zip);
    library.description = pack_json(PACK_ID, utils::sha256_hex(library.download), library.download.size());

    auto offer = libs::online::look_up_pack(flow, PACK_ID);
    ASSERT_TRUE(offer.is_ok()) << offer.error().message();
    EXPECT_EQ(offer->installed.kind, state::soundpack_library::InstalledVersion::Kind::NotInstalled);
    auto installed = libs::online::install_library_pack(flow, offer->pack);
    ASSERT_TRUE(installed.is_ok()) << installed.error().message();
    EXPECT_EQ(installed->name, "Lib Pack");
    EXPECT_TRUE(std::filesystem::exists(root / "keyboard" / PACK_ID / "config.json"));
    EXPECT_EQ(follow_ups, 1);
    EXPECT_TRUE(downloads().empty());
    EXPECT_EQ(libs::online::look_up_pack(flow, PACK_ID)->installed.kind,
        state::soundpack_library::InstalledVersion::Kind::SameOrNewer);

    // An archive that holds another pack: refused by the install, nothing
    // left in the downloads folder, no follow-ups.
    auto other = test::make_zip(dir.path() / "other.zip", "deflate",
        nlohmann::json::array({ test::text_entry("config.json",
            R"({"id": "kx-ffffffffffffffffffffffffffffffff", "name": "Other", "author": "a", "definitions": {}, "method": "multi"})") }));
    library.download = test::read_file(other);
    auto pack = offer->pack;
    pack.checksum = utils::sha256_hex(library.download);
    auto refused = libs::online::install_library_pack(flow, pack);
    ASSERT_TRUE(refused.is_error());
    EXPECT_EQ(refused.error().message(), "The downloaded sound pack is not the one you chose.");
    EXPECT_TRUE(downloads().empty());
    EXPECT_EQ(follow_ups, 1);
    EXPECT_FALSE(std::filesystem::exists(root / "keyboard" / "kx-ffffffffffffffffffffffffffffffff"));
}
