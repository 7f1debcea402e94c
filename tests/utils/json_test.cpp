#include "utils/json/json.h"
#include "utils/json/record_reader.h"

#include "support/parsed_json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace utils::json;

using test::parsed;

namespace {

std::string parse_error(std::string_view text)
{
    auto v = parse(text);
    return v.is_ok() ? "<parsed>" : v.error().message();
}

} // namespace

TEST(JsonParse, SyntaxErrorsNamePlace)
{
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
    } cases[] = {
        { "empty", "", "EOF while parsing a value at line 1 column 0" },
        { "white space only", "  \n", "EOF while parsing a value at line 2 column 0" },
        { "truncated object", "{\"a\": 1", "EOF while parsing an object at line 1 column 7" },
        { "truncated list", "[1, 2", "EOF while parsing a list at line 1 column 5" },
        { "truncated string", "{\"a\": \"xy", "EOF while parsing a string at line 1 column 9" },
        { "trailing text", "{} x", "trailing characters at line 1 column 4" },
        { "two values", "1 2", "trailing characters at line 1 column 3" },
        { "byte-order mark", "\xEF\xBB\xBF{}", "expected value at line 1 column 1" },
        { "bad literal", "{\"a\": x}", "expected value at line 1 column 7" },
        { "missing colon", "{\"a\" 1}", "expected `:` at line 1 column 7" },
        { "number too large", "[1e400]", "number out of range at line 1 column 6" },
        { "control character", "\"a\tb\"",
            "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3" },
        { "comment", "{} // no", "trailing characters at line 1 column 4" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parse_error(c.text), c.expected);
    }
}

TEST(JsonParse, InvalidUtf8IsRefused)
{
    EXPECT_NE(parse_error("\"\xff\""), "<parsed>");
    EXPECT_NE(parse_error("{\"a\": 1}\xc3"), "<parsed>");
    EXPECT_EQ(parsed("\"caf\xc3\xa9\"").as_string(), "caf\xc3\xa9");
}

TEST(JsonParse, NestingLimit)
{
    std::string ok(128, '[');
    ok += std::string(128, ']');
    EXPECT_TRUE(parse(ok).is_ok());
    std::string deep(100000, '[');
    deep += std::string(100000, ']');
    EXPECT_EQ(parse_error(deep), "recursion limit exceeded at line 1 column 129");
}

TEST(JsonParse, NumberKinds)
{
    Value v = parsed("[0, 18446744073709551615, 18446744073709551616, -1, 1.0, 1e3, -0.5]");
    const auto& items = v.items();
    EXPECT_EQ(items[0].number_kind(), NumberKind::Unsigned);
    EXPECT_EQ(items[1].as_u64_bits(), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(items[2].number_kind(), NumberKind::Float);
    EXPECT_EQ(items[3].number_kind(), NumberKind::Negative);
    EXPECT_EQ(items[4].number_kind(), NumberKind::Float);
    EXPECT_EQ(items[5].number_kind(), NumberKind::Float);
    EXPECT_EQ(items[6].as_double(), -0.5);
}

TEST(JsonParse, DuplicateKeysKeptLastFound)
{
    Value v = parsed("{\"b\": 1, \"a\": 2, \"b\": 3}");
    ASSERT_EQ(v.members().size(), 3u);
    EXPECT_EQ(v.find("b")->as_u64_bits(), 3u);
    Value c = v.canonical();
    ASSERT_EQ(c.members().size(), 2u);
    EXPECT_EQ(c.members()[0].key, "a");
    EXPECT_EQ(c.members()[1].key, "b");
    EXPECT_EQ(c.members()[1].value.as_u64_bits(), 3u);
}

TEST(JsonParse, PositionsOfValues)
{
    Value v = parsed("{\n  \"a\": 12,\n  \"b\": \"x\"\n}");
    EXPECT_EQ(v.find("a")->position().line, 2u);
    EXPECT_EQ(v.find("a")->position().column, 9u);
    EXPECT_EQ(v.find("b")->position().column, 10u);
    EXPECT_EQ(v.position().line, 4u);
    EXPECT_EQ(v.position().column, 1u);
}

TEST(JsonWrite, PrettyLayout)
{
    Value v = Value::object();
    v.set("name", "a\"b\n\x01\xc3\xa9/");
    v.set("empty_list", Value::array());
    v.set("empty_map", Value::object());
    Value& list = v.set("list", Value::array());
    list.push(Value::from_u64(1));
    list.push(Value());
    v.set("nested", Value::object()).set("t", true);
    EXPECT_EQ(to_pretty_string(v),
        "{\n"
        "  \"name\": \"a\\\"b\\n\\u0001\xc3\xa9/\",\n"
        "  \"empty_list\": [],\n"
        "  \"empty_map\": {},\n"
        "  \"list\": [\n"
        "    1,\n"
        "    null\n"
        "  ],\n"
        "  \"nested\": {\n"
        "    \"t\": true\n"
        "  }\n"
        "}");
}

TEST(JsonWrite, FloatsShortestWithFraction)
{
    struct Case {
        float value;
        const char* text;
    } cases[] = {
        { 1.0f, "1.0" },
        { 50.0f, "50.0" },
        { 0.5f, "0.5" },
        { 0.1f, "0.1" },
        { 0.0f, "0.0" },
        { -0.0f, "-0.0" },
        { -3.0f, "-3.0" },
        { 1e-7f, "1e-7" },
        { 1.5e20f, "1.5e20" },
        { 123456.79f, "123456.79" },
        { 0.3f, "0.3" },
        { 2.5f, "2.5" },
        { 1e10f, "10000000000.0" },
        { 0.0001f, "0.0001" },
        { std::numeric_limits<float>::max(), "3.4028235e38" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(format_f32(c.value), c.text);
        // Reads back as the same 32-bit value.
        auto back = read_f32(parsed(c.text));
        ASSERT_TRUE(back.is_ok());
        EXPECT_EQ(back.value(), c.value);
    }
    EXPECT_EQ(to_pretty_string(Value::from_f32(std::nanf(""))), "null");
    EXPECT_EQ(to_pretty_string(Value::from_f32(std::numeric_limits<float>::infinity())), "null");
    EXPECT_EQ(to_pretty_string(Value::from_f64(0.1)), "0.1");
}

TEST(JsonRead, TypeStrictReaders)
{
    EXPECT_EQ(read_string(parsed("5")).error().message(),
        "invalid type: integer `5`, expected a string at line 1 column 1");
    EXPECT_EQ(read_bool(parsed("1")).error().message(),
        "invalid type: integer `1`, expected a boolean at line 1 column 1");
    EXPECT_EQ(read_bool(parsed("\"true\"")).error().message(),
        "invalid type: string \"true\", expected a boolean at line 1 column 6");
    EXPECT_EQ(read_f32(parsed("null")).error().message(), "invalid type: null, expected f32 at line 1 column 4");
    EXPECT_EQ(read_f32(parsed("1e0")).value(), 1.0f);
    EXPECT_EQ(read_f32(parsed("-1")).value(), -1.0f);
    EXPECT_TRUE(std::isinf(read_f32(parsed("1e39")).value()));
    EXPECT_EQ(read_u64(parsed("0")).value(), 0u);
    EXPECT_EQ(read_u64(parsed("1.5")).error().message(),
        "invalid type: floating point `1.5`, expected u64 at line 1 column 3");
    EXPECT_EQ(read_u64(parsed("1e3")).error().message(),
        "invalid type: floating point `1000.0`, expected u64 at line 1 column 3");
    EXPECT_EQ(read_u64(parsed("-1")).error().message(), "invalid value: integer `-1`, expected u64 at line 1 column 2");
    EXPECT_TRUE(read_u64(parsed("18446744073709551616")).is_error());
    EXPECT_TRUE(read_u32(parsed("4294967296")).is_error());
    EXPECT_FALSE(read_optional_string(parsed("null")).value().has_value());
    EXPECT_EQ(read_optional_string(parsed("\"\"")).value(), std::optional<std::string>(""));
    EXPECT_TRUE(read_string_list(parsed("[\"a\", null]")).is_error());
    EXPECT_TRUE(read_string_list(parsed("[]")).value().empty());
    // Values built in code carry no position.
    EXPECT_EQ(read_string(Value(true)).error().message(), "invalid type: boolean `true`, expected a string");
}

TEST(JsonRead, UnknownVariantLists)
{
    Value v = parsed("\"mouse\"");
    EXPECT_EQ(unknown_variant("mouse", { "Keyboard", "Mouse" }, v).message(),
        "unknown variant `mouse`, expected `Keyboard` or `Mouse` at line 1 column 7");
    EXPECT_EQ(unknown_variant("x", { "A", "B", "C" }, Value()).message(),
        "unknown variant `x`, expected one of `A`, `B`, `C`");
    EXPECT_EQ(unknown_variant("x", { "A" }, Value()).message(), "unknown variant `x`, expected `A`");
}

namespace {

struct Sample {
    std::string id;
    std::optional<std::string> note;
    bool flag = false;
};

utils::Result<Sample> read_sample(const Value& value)
{
    Sample s;
    RecordReader reader("struct Sample");
    reader.field("id", Presence::Required, [&](const Value& v) -> utils::Result<void> {
        s.id = TRY(read_string(v));
        return {};
    });
    reader.field("note", Presence::Optional, [&](const Value& v) -> utils::Result<void> {
        s.note = TRY(read_optional_string(v));
        return {};
    });
    reader.field("flag", Presence::Defaulted, [&](const Value& v) -> utils::Result<void> {
        s.flag = TRY(read_bool(v));
        return {};
    });
    TRY(reader.read(value));
    return s;
}

} // namespace

TEST(JsonRecord, ObjectAndArrayForms)
{
    struct Case {
        const char* name;
        const char* text;
        const char* error; // nullptr: reads
    } cases[] = {
        { "all keys", "{\"id\": \"a\", \"note\": \"n\", \"flag\": true}", nullptr },
        { "required only", "{\"id\": \"a\"}", nullptr },
        { "other keys skipped", "{\"id\": \"a\", \"Id\": 5, \"x\": [1]}", nullptr },
        { "missing field", "{\"note\": null}", "missing field `id` at line 1 column 14" },
        { "duplicate field", "{\"id\": \"a\",\n \"id\": \"b\"}", "duplicate field `id` at line 2 column 5" },
        { "wrong type in field", "{\"id\": 3}", "invalid type: integer `3`, expected a string at line 1 column 8" },
        { "not a record", "\"a\"", "invalid type: string \"a\", expected struct Sample at line 1 column 3" },
        { "null", "null", "invalid type: null, expected struct Sample at line 1 column 4" },
        { "array full", "[\"a\", null, true]", nullptr },
        { "array without defaulted tail", "[\"a\", null]", nullptr },
        { "array too short", "[\"a\"]", "invalid length 1, expected struct Sample with 3 elements at line 1 column 5" },
        { "array too long", "[\"a\", null, true, 1]",
            "invalid length 4, expected struct Sample with 3 elements at line 1 column 20" },
        { "array element wrong", "[1, null]", "invalid type: integer `1`, expected a string at line 1 column 2" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = read_sample(parsed(c.text));
        if (c.error) {
            ASSERT_TRUE(r.is_error());
            EXPECT_EQ(r.error().message(), c.error);
        } else {
            ASSERT_TRUE(r.is_ok()) << r.error().message();
            EXPECT_EQ(r->id, "a");
        }
    }
    auto full = read_sample(parsed("[\"a\", \"n\", true]"));
    EXPECT_EQ(full->note, std::optional<std::string>("n"));
    EXPECT_TRUE(full->flag);
}

TEST(JsonRecord, OtherKeysAndObjectOnly)
{
    std::vector<std::string> others;
    RecordReader reader("struct T");
    reader.field("id", Presence::Required, [](const Value&) -> utils::Result<void> { return {}; });
    reader.other_keys([&](const Member& m) -> utils::Result<void> {
        others.push_back(m.key);
        return {};
    });
    reader.object_only();
    EXPECT_TRUE(reader.read(parsed("{\"z\": 1, \"id\": 2, \"\": 3}")).is_ok());
    EXPECT_EQ(others, (std::vector<std::string> { "z", "" }));
    EXPECT_EQ(reader.read(parsed("[1]")).error().message(),
        "invalid type: sequence, expected struct T at line 1 column 3");
}

TEST(JsonParse, EveryTruncationFailsCleanly)
{
    std::string doc
        = "{\n  \"a\": [1, -2, 3.5e1, true, null],\n  \"b\": {\"c\": \"d\\u00e9\\n\"},\n  \"e\": 18446744073709551615\n}";
    ASSERT_TRUE(parse(doc).is_ok());
    for (std::size_t n = 0; n < doc.size(); ++n) {
        SCOPED_TRACE(n);
        auto r = parse(std::string_view(doc).substr(0, n));
        ASSERT_TRUE(r.is_error());
        EXPECT_NE(r.error().message().find(" at line "), std::string::npos) << r.error().message();
    }
    // Every single-byte corruption either parses or fails with a position.
    for (std::size_t i = 0; i < doc.size(); ++i) {
        for (char c : { '\0', '\xff', '"', '}', ']', ',', 'x', '\\' }) {
            std::string broken = doc;
            broken[i] = c;
            auto r = parse(broken);
            if (r.is_error()) {
                EXPECT_NE(r.error().message().find(" at line "), std::string::npos) << r.error().message();
            }
        }
    }
}
