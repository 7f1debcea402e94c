#include "utils/json/record_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace utils::json;

namespace {

struct Inner {
    std::string label;
    static constexpr std::string_view PAGE_NAME = "Inner";
    static const std::array<OutField<Inner>, 1> JSON_FIELDS;
};
const std::array<OutField<Inner>, 1> Inner::JSON_FIELDS { out_field<&Inner::label>("label") };

// A record written by its own serialize(), as a tagged union is.
struct Tagged {
    bool on = false;
    static constexpr std::string_view PAGE_NAME = "Tagged";
    Value serialize() const
    {
        auto out = Value::object();
        out.set(on ? "On" : "Off", Value());
        return out;
    }
};

struct Sample {
    bool flag = false;
    std::string text;
    std::uint64_t count = 0;
    std::uint32_t small = 0;
    float level = 0;
    std::optional<std::string> maybe;
    std::vector<std::string> names;
    std::unordered_map<std::string, std::uint64_t> stamps;
    std::map<std::string, float> levels;
    std::optional<Inner> inner;
    std::vector<Inner> inners;
    std::vector<std::optional<std::string>> holes;
    utils::UtcTime at;
    Tagged tagged;
    std::string kind;
};

const std::array<OutField<Sample>, 15> SAMPLE_FIELDS {
    out_field<&Sample::flag>("flag"),
    out_field<&Sample::text>("text"),
    out_field<&Sample::count>("count"),
    out_field<&Sample::small>("small"),
    out_field<&Sample::level>("level"),
    out_field<&Sample::maybe>("maybe"),
    out_field<&Sample::names>("names"),
    out_field<&Sample::stamps>("stamps"),
    out_field<&Sample::levels>("levels").page_type("Record<string, number>").doc("Always finite."),
    out_field<&Sample::inner>("inner"),
    out_field<&Sample::inners>("inners"),
    out_field<&Sample::holes>("holes"),
    out_field<&Sample::at>("at"),
    out_field<&Sample::tagged>("tagged"),
    custom_field<Sample>("kind", R"("a" | "b")", [](const Sample& sample) { return Value("<" + sample.kind + ">"); }),
};

} // namespace

TEST(RecordWriter, EachFieldsPageTypeFollowsItsCppType)
{
    struct Case {
        std::string_view name;
        std::string type;
    };
    const Case cases[] = {
        { "flag", "boolean" },
        { "text", "string" },
        { "count", "number" },
        { "small", "number" },
        { "level", "number | null" },
        { "maybe", "string | null" },
        { "names", "string[]" },
        { "stamps", "Record<string, number>" },
        { "levels", "Record<string, number>" },
        { "inner", "Inner | null" },
        { "inners", "Inner[]" },
        { "holes", "(string | null)[]" },
        { "at", "string" },
        { "tagged", "Tagged" },
        { "kind", R"("a" | "b")" },
    };
    auto fields = page_fields(SAMPLE_FIELDS);
    ASSERT_EQ(fields.size(), std::size(cases));
    for (std::size_t i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(fields[i].name, cases[i].name);
        EXPECT_EQ(fields[i].type(), cases[i].type) << cases[i].name;
        EXPECT_EQ(fields[i].doc, cases[i].name == "levels" ? "Always finite." : "") << cases[i].name;
    }
}

TEST(RecordWriter, WritesTheFieldsInTheirOrder)
{
    Sample sample;
    sample.flag = true;
    sample.text = "t";
    sample.count = 18446744073709551615u;
    sample.small = 7;
    sample.level = std::numeric_limits<float>::infinity();
    sample.names = { "x", "y" };
    sample.stamps = { { "b", 2 }, { "a", 1 }, { "c", 3 } };
    sample.levels = { { "z", 0.5f }, { "y", std::nanf("") } };
    sample.inners = { Inner { "one" }, Inner { "two" } };
    sample.holes = { std::nullopt, "h" };
    sample.at = utils::UtcTime { 1735787045, 123000000 };
    sample.tagged.on = true;
    sample.kind = "a";
    EXPECT_EQ(to_pretty_string(record_value(SAMPLE_FIELDS, sample)), R"json({
  "flag": true,
  "text": "t",
  "count": 18446744073709551615,
  "small": 7,
  "level": null,
  "maybe": null,
  "names": [
    "x",
    "y"
  ],
  "stamps": {
    "a": 1,
    "b": 2,
    "c": 3
  },
  "levels": {
    "y": null,
    "z": 0.5
  },
  "inner": null,
  "inners": [
    {
      "label": "one"
    },
    {
      "label": "two"
    }
  ],
  "holes": [
    null,
    "h"
  ],
  "at": "2025-01-02T03:04:05.123Z",
  "tagged": {
    "On": null
  },
  "kind": "<a>"
})json");

    sample.inner = Inner { "in" };
    sample.maybe = "m";
    auto value = record_value(SAMPLE_FIELDS, sample);
    EXPECT_EQ(value.find("inner")->find("label")->as_string(), "in");
    EXPECT_EQ(value.find("maybe")->as_string(), "m");
}
