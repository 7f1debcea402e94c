#include "bridge/bridge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

namespace {

constexpr std::string_view PAGE = "app://main/";

std::string refusal(std::string_view view_uri, std::string_view request)
{
    auto decoded = bridge::decode(view_uri, request);
    if (auto* refused = std::get_if<bridge::Refusal>(&decoded))
        return refused->error;
    return "";
}

TEST(BridgeDecode, RefusesEveryMalformedOrForeignRequest)
{
    struct Case {
        const char* name;
        std::string view_uri;
        std::string request;
        std::string error;
    } cases[] = {
        { "another page", "https://example.org/", R"({"id":1,"method":"config.get","params":{}})",
            "Only the Clackwave page may call the back end." },
        { "a look-alike origin", "app://main.evil/", R"({"id":1,"method":"config.get","params":{}})",
            "Only the Clackwave page may call the back end." },
        { "not JSON", std::string(PAGE), "{id:1}", "The request could not be read." },
        { "not an object", std::string(PAGE), "[1,2]", "The request could not be read." },
        { "no id", std::string(PAGE), R"({"method":"config.get","params":{}})", "The request has no valid id." },
        { "negative id", std::string(PAGE), R"({"id":-1,"method":"config.get","params":{}})",
            "The request has no valid id." },
        { "fractional id", std::string(PAGE), R"({"id":1.5,"method":"config.get","params":{}})",
            "The request has no valid id." },
        { "unknown method", std::string(PAGE), R"({"id":1,"method":"files.delete","params":{}})",
            "Clackwave has no command \"files.delete\"." },
        { "method not a text", std::string(PAGE), R"({"id":1,"method":7,"params":{}})",
            "The request names no command." },
        { "extra top-level part", std::string(PAGE), R"({"id":1,"method":"config.get","params":{},"x":1})",
            "The request has an unknown part \"x\"." },
        { "params missing", std::string(PAGE), R"({"id":1,"method":"config.get"})",
            "The command config.get needs its parameters as an object." },
        { "params a list", std::string(PAGE), R"({"id":1,"method":"config.get","params":[]})",
            "The command config.get needs its parameters as an object." },
        { "extra field", std::string(PAGE), R"({"id":1,"method":"window.close","params":{"force":true}})",
            "The command window.close does not take the field \"force\"." },
        { "missing field", std::string(PAGE), R"({"id":1,"method":"settings.setSwitch","params":{"key":"auto_start"}})",
            "The command settings.setSwitch needs the field \"value\"." },
        { "wrong type", std::string(PAGE),
            R"({"id":1,"method":"settings.setSwitch","params":{"key":"auto_start","value":"yes"}})",
            "The field \"value\" of settings.setSwitch must be a boolean." },
        { "field twice", std::string(PAGE),
            R"({"id":1,"method":"log.write","params":{"level":"info","text":"a","text":"b"}})",
            "The command log.write got the field \"text\" twice." },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refusal(c.view_uri, c.request), c.error);
    }
}

TEST(BridgeDecode, RefusesATenMegabyteArgumentUnread)
{
    std::string request = R"({"id":9,"method":"log.write","params":{"level":"info","text":")";
    request.append(10u << 20, 'a');
    request += "\"}}";
    auto decoded = bridge::decode(PAGE, request);
    auto* refused = std::get_if<bridge::Refusal>(&decoded);
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->error, "The request is too large.");
}

TEST(BridgeDecode, KeepsTheIdOfARefusedCallAndDecodesAGoodOne)
{
    auto refused = bridge::decode(PAGE, R"({"id":42,"method":"nope","params":{}})");
    ASSERT_TRUE(std::holds_alternative<bridge::Refusal>(refused));
    EXPECT_EQ(std::get<bridge::Refusal>(refused).id, 42u);

    auto good = bridge::decode("app://main/#/settings",
        R"({"id":7,"method":"settings.setSwitch","params":{"key":"start_hidden","value":true}})");
    ASSERT_TRUE(std::holds_alternative<bridge::Decoded>(good));
    auto& call = std::get<bridge::Decoded>(good);
    EXPECT_EQ(call.id, 7u);
    EXPECT_EQ(call.command->method, "settings.setSwitch");
    EXPECT_TRUE(call.params.find("value")->as_bool());
}

template<typename Record>
utils::Result<void> reads(const utils::json::Value& params)
{
    TRY(bridge::read_record<Record>(params));
    return utils::ok();
}

// A decoded request's params become its command's record; a field of
// choices takes only its texts, checked before the body runs, in field order.
TEST(BridgeParams, RecordsAreReadFieldByFieldWithTheirChecks)
{
    auto params = [](std::string_view text) { return utils::json::parse(text).release_value(); };

    auto switched = bridge::read_record<bridge::SwitchParams>(params(R"({"key":"start_hidden","value":true})"));
    ASSERT_TRUE(switched.is_ok());
    EXPECT_EQ(switched->key, bridge::SwitchKey::StartHidden);
    EXPECT_TRUE(switched->value);

    struct Case {
        const char* name;
        utils::Result<void> (*read)(const utils::json::Value&);
        const char* params;
        const char* error; // empty: read
    };
    const Case cases[] = {
        { "switch", &reads<bridge::SwitchParams>, R"({"key":"volume","value":true})",
            "There is no setting \"volume\" to switch." },
        { "kind", &reads<bridge::KindVolumeParams>, R"({"kind":"pen","volume":0.5})",
            "There is no sound kind \"pen\"." },
        // The kind is checked before the volume.
        { "kind first", &reads<bridge::KindVolumeParams>, R"({"kind":"pen","volume":9})",
            "There is no sound kind \"pen\"." },
        { "volume", &reads<bridge::KindVolumeParams>, R"({"kind":"mouse","volume":2.5})",
            "The volume must be between 0 and 2." },
        { "percent", &reads<bridge::PercentParams>, R"({"percent":100})", "" },
        { "level", &reads<bridge::LogLineParams>, R"({"level":"warn","text":"x"})", "There is no log level \"warn\"." },
        { "purpose", &reads<bridge::PurposeParams>, R"({"purpose":"anything"})",
            "There is no file purpose \"anything\"." },
        // Checked by the body, after the kind.
        { "place", &reads<bridge::KindFolderParams>, R"({"place":"attic","kind":"mouse"})", "" },
        { "place and kind", &reads<bridge::KindFolderParams>, R"({"place":"attic","kind":"pen"})",
            "There is no sound kind \"pen\"." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = c.read(params(c.params));
        if (*c.error == '\0') {
            EXPECT_TRUE(result.is_ok()) << result.error().message();
        } else {
            ASSERT_TRUE(result.is_error());
            EXPECT_EQ(result.error().message(), c.error);
        }
    }

    // Only a whole number written as one names a notice or an offer.
    EXPECT_EQ(bridge::read_record<bridge::NoticeParams>(params(R"({"id":12})"))->id, 12u);
    EXPECT_FALSE(bridge::read_record<bridge::NoticeParams>(params(R"({"id":12.5})"))->id);
    EXPECT_FALSE(bridge::read_record<bridge::NoticeParams>(params(R"({"id":-1})"))->id);
}

TEST(BridgeDecode, RepliesCarryTheirIdAndSentence)
{
    auto error = utils::json::parse(bridge::error_reply(3, "No."));
    ASSERT_TRUE(error.is_ok());
    EXPECT_EQ(error->find("id")->as_u64_bits(), 3u);
    EXPECT_FALSE(error->find("ok")->as_bool());
    EXPECT_EQ(error->find("error")->as_string(), "No.");
    auto anonymous = utils::json::parse(bridge::error_reply(std::nullopt, "No."));
    EXPECT_TRUE(anonymous->find("id")->is_null());
    auto ok = utils::json::parse(bridge::ok_reply(4, utils::json::Value("x")));
    EXPECT_TRUE(ok->find("ok")->as_bool());
    EXPECT_EQ(ok->find("result")->as_string(), "x");
}

TEST(BridgeTable, MethodsAreAreaDotVerbAndUnique)
{
    std::regex shape("[a-z]+\\.[a-z][A-Za-z]*");
    std::vector<std::string_view> seen;
    for (auto& command : bridge::command_table()) {
        EXPECT_TRUE(std::regex_match(std::string(command.method), shape)) << command.method;
        EXPECT_EQ(std::count(seen.begin(), seen.end(), command.method), 0) << command.method;
        seen.push_back(command.method);
    }
}

} // namespace
