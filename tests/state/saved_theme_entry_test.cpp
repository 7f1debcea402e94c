#include "state/theme_records.h"

#include "support/parsed_json.h"

#include <gtest/gtest.h>

using namespace state;
using utils::json::Value;

using test::parsed;

namespace {

const char* VALID = R"({"id": "t1", "name": "Night", "kind": "mine", "colors": {"built_in": "Dark"}})";

} // namespace

TEST(SavedThemeEntries, UsableOrKeptAsFound)
{
    struct Case {
        const char* name;
        std::string element;
        bool usable;
    } cases[] = {
        { "minimal theme", VALID, true },
        { "number", "1", false },
        { "string", "\"a\"", false },
        { "null", "null", false },
        { "empty array", "[]", false },
        { "true", "true", false },
        { "empty object", "{}", false },
        { "array of the eleven values",
            R"(["t1", "Night", "mine", null, null, null, {"built_in": "Dark"}, null, null, "1970-01-01T00:00:00Z", "1970-01-01T00:00:00Z"])",
            false },
        { "blank id", R"({"id": "  ", "name": "Night", "kind": "mine", "colors": {"built_in": "Dark"}})", false },
        { "Name in capitals", R"({"id": "t1", "Name": "Night", "kind": "mine", "colors": {"built_in": "Dark"}})",
            false },
        { "name only control characters",
            R"({"id": "t1", "name": "\u0001 ", "kind": "mine", "colors": {"built_in": "Dark"}})", false },
        { "unknown kind", R"({"id": "t1", "name": "N", "kind": "Mine", "colors": {"built_in": "Dark"}})", false },
        { "kind as object", R"({"id": "t1", "name": "N", "kind": {"imported": null}, "colors": {"built_in": "Dark"}})",
            true },
        { "custom colours with another key",
            R"({"id": "t1", "name": "N", "kind": "mine", "colors": {"custom": {"css": "--color-primary: red", "more": 1}}})",
            true },
        { "custom colours that tidy to nothing",
            R"({"id": "t1", "name": "N", "kind": "mine", "colors": {"custom": {"css": "x"}}})", false },
        { "logo colour calling url",
            R"~({"id": "t1", "name": "N", "kind": "mine", "colors": {"built_in": "Dark"}, "background": {"background_color": "url(x)", "use_image": false}})~",
            false },
        { "imported theme with a web image",
            R"({"id": "t1", "name": "N", "kind": "imported", "colors": {"built_in": "Dark"}, "background": {"background_color": "", "background_image": "https://a/b.png", "use_image": true}})",
            false },
        { "own theme with a web image",
            R"({"id": "t1", "name": "N", "kind": "mine", "colors": {"built_in": "Dark"}, "background": {"background_color": "", "background_image": "https://a/b.png", "use_image": true}})",
            true },
        { "custom colours CSS in capitals",
            R"({"id": "t1", "name": "N", "kind": "mine", "colors": {"custom": {"CSS": "x"}}})", false },
        { "colours as string", R"({"id": "t1", "name": "N", "kind": "mine", "colors": "Dark"})", false },
        { "colours with two keys",
            R"({"id": "t1", "name": "N", "kind": "mine", "colors": {"built_in": "Dark", "custom": {"css": ""}}})",
            false },
        { "custom not an object", R"({"id": "t1", "name": "N", "kind": "mine", "colors": {"custom": "x"}})", false },
        { "logo null", R"({"id": "t1", "name": "N", "kind": "mine", "colors": {"built_in": "Dark"}, "logo": null})",
            true },
        { "logo lacking keys",
            R"({"id": "t1", "name": "N", "kind": "mine", "colors": {"built_in": "Dark"}, "logo": {}})", false },
        { "created_at null",
            R"({"id": "t1", "name": "N", "kind": "mine", "colors": {"built_in": "Dark"}, "created_at": null})", false },
        { "created_at bad",
            R"({"id": "t1", "name": "N", "kind": "mine", "colors": {"built_in": "Dark"}, "created_at": "yesterday"})",
            false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool any_unusable = false;
        Value element = parsed(c.element);
        SavedThemeEntry entry = read_saved_theme_entry(element, any_unusable);
        EXPECT_EQ(entry.kind == SavedThemeEntry::Kind::Usable, c.usable);
        EXPECT_EQ(any_unusable, !c.usable);
        ASSERT_TRUE(entry.as_found);
        EXPECT_EQ(*entry.as_found, element);
        EXPECT_FALSE(entry.changed);
        EXPECT_EQ(entry.record.has_value(), c.usable);
    }
}

TEST(SavedThemeEntries, RecordIsCleanedButFoundValueIsNot)
{
    bool any_unusable = false;
    std::string long_name(70, 'n');
    Value element = parsed(std::string(R"({"id": "t1", "name": ")") + long_name
        + R"(", "kind": "library", "library_id": "th-XYZ", "colors": {"custom": {"css": "--color-primary:red"}},
        "updated_at": "2025-01-02T03:04:05+01:00", "zz_extra": [1, 2]})");
    SavedThemeEntry entry = read_saved_theme_entry(element, any_unusable);
    ASSERT_EQ(entry.kind, SavedThemeEntry::Kind::Usable);
    const SavedTheme& theme = *entry.record;
    EXPECT_EQ(theme.name, std::string(64, 'n'));
    EXPECT_EQ(entry.as_found->find("name")->as_string(), long_name);
    EXPECT_FALSE(theme.library_id);
    EXPECT_EQ(theme.kind, ThemeKind::Imported);
    EXPECT_EQ(std::get<SharedColors::Custom>(theme.colors.value).css, "--color-primary: red;");
    EXPECT_EQ(theme.updated_at.seconds, 1735783445);
    EXPECT_EQ(theme.created_at.seconds, 0);
    ASSERT_EQ(theme.other_keys.count("zz_extra"), 1u);
    EXPECT_EQ(theme.other_keys.at("zz_extra").items().size(), 2u);
    EXPECT_FALSE(any_unusable);
}

TEST(SavedThemeEntries, ValidLibraryIdIsKept)
{
    bool any_unusable = false;
    SavedThemeEntry entry = read_saved_theme_entry(parsed(R"({"id": "t", "name": " A   B ", "kind": "library",
        "library_id": "th-0123456789abcdef0123456789abcdef", "colors": {"built_in": "Caramellatte"}})"),
        any_unusable);
    ASSERT_TRUE(entry.record);
    EXPECT_EQ(entry.record->kind, ThemeKind::Library);
    EXPECT_EQ(entry.record->name, "A B");
    EXPECT_EQ(std::get<SharedColors::BuiltIn>(entry.record->colors.value).theme, BuiltInTheme::Caramellatte);
}

TEST(SavedThemeEntries, CollectKeepsOrderAndStickyFlag)
{
    bool any_unusable = false;
    EXPECT_TRUE(collect_saved_theme_entries({}, any_unusable).empty());
    EXPECT_FALSE(any_unusable);

    std::vector<Value> elements = { parsed(VALID), parsed("1"), parsed(VALID), parsed(VALID) };
    auto entries = collect_saved_theme_entries(elements, any_unusable);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].kind, SavedThemeEntry::Kind::Usable);
    EXPECT_EQ(entries[1].kind, SavedThemeEntry::Kind::Unusable);
    EXPECT_EQ(entries[2].record->id, entries[3].record->id);
    EXPECT_TRUE(any_unusable);
}

TEST(SavedThemeEntries, FieldNames)
{
    EXPECT_EQ(saved_theme_field("updated_at"), SavedThemeField::UpdatedAt);
    EXPECT_EQ(saved_theme_field("colors"), SavedThemeField::Colors);
    EXPECT_EQ(saved_theme_field("Colors"), SavedThemeField::Other);
    EXPECT_EQ(saved_theme_field(""), SavedThemeField::Other);
    EXPECT_EQ(saved_theme_field("id "), SavedThemeField::Other);
}
