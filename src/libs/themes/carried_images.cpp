#include "libs/themes/carried_images.h"

#include "libs/themes/custom_images.h"
#include "libs/themes/image_codec.h"
#include "utils/json/json.h"

#include <fmt/format.h>

#include <cmath>

namespace libs::themes {

using utils::json::Kind;
using utils::json::Value;

bool names_carried_image(const state::ThemeFile& theme, const std::optional<std::string>& reference)
{
    return reference && !theme.images.empty() && theme.images.contains(*reference);
}

namespace {

template<typename Rewrite>
state::ThemeLook rewrite_look(const state::ThemeFile& theme, Rewrite rewrite)
{
    state::ThemeLook look = theme.look;
    if (look.logo) {
        rewrite(look.logo->background_image);
        rewrite(look.logo->muted_background_image);
    }
    if (look.background)
        rewrite(look.background->background_image);
    return look;
}

// No white space between tokens; members in the order the value holds them.
void compact_into(std::string& out, const Value& value)
{
    switch (value.kind()) {
    case Kind::Null:
        out += "null";
        break;
    case Kind::Bool:
        out += value.as_bool() ? "true" : "false";
        break;
    case Kind::Number:
        out += fmt::format("{}", value.as_double());
        break;
    case Kind::String:
        utils::json::write_escaped(out, value.as_string());
        break;
    case Kind::Array:
        out += '[';
        for (std::size_t i = 0; i < value.items().size(); ++i) {
            if (i)
                out += ',';
            compact_into(out, value.items()[i]);
        }
        out += ']';
        break;
    case Kind::Object:
        out += '{';
        for (std::size_t i = 0; i < value.members().size(); ++i) {
            if (i)
                out += ',';
            utils::json::write_escaped(out, value.members()[i].key);
            out += ':';
            compact_into(out, value.members()[i].value);
        }
        out += '}';
        break;
    }
}

} // namespace

void carried_image_url(const state::ThemeFile& theme, std::optional<std::string>& reference)
{
    if (!names_carried_image(theme, reference))
        return;
    auto name = custom_image_file_name(theme.images.at(*reference));
    if (name.is_ok())
        reference = std::string(REFERENCE_PREFIX) + name.value();
    else
        reference.reset();
}

state::ThemeLook look_with_custom_image_urls(const state::ThemeFile& theme)
{
    return rewrite_look(theme, [&](std::optional<std::string>& r) { carried_image_url(theme, r); });
}

state::ThemeLook look_with_saved_images(const state::ThemeFile& theme, const std::filesystem::path& image_folder,
    const std::filesystem::path& owned_list)
{
    return rewrite_look(theme, [&](std::optional<std::string>& r) {
        if (!names_carried_image(theme, r))
            return;
        auto stored = store_custom_image(image_folder, owned_list, theme.images.at(*r));
        if (stored.is_ok())
            r = std::string(REFERENCE_PREFIX) + stored.value().file_name;
        else
            r.reset();
    });
}

void starter_image_url(std::string_view starter_id, const state::ThemeFile& theme,
    std::optional<std::string>& reference)
{
    if (names_carried_image(theme, reference))
        reference = fmt::format("/starter-themes/{}/{}", starter_id, *reference);
}

state::ThemeLook look_with_starter_image_urls(std::string_view starter_id, const state::ThemeFile& theme)
{
    return rewrite_look(theme, [&](std::optional<std::string>& r) { starter_image_url(starter_id, theme, r); });
}

void image_ref_digest(const state::ThemeFile& theme, std::optional<std::string>& reference)
{
    if (names_carried_image(theme, reference))
        reference = sha256_hex(theme.images.at(*reference));
}

std::string theme_fingerprint(const state::ThemeFile& theme)
{
    state::ThemeLook look = rewrite_look(theme, [&](std::optional<std::string>& r) { image_ref_digest(theme, r); });
    Value colors = Value::object();
    // A theme file always knows its colours; a look whose colours went
    // missing fingerprints as having none.
    state::SharedColors shared = std::holds_alternative<state::SharedColors>(look.colors)
        ? state::colors_of(look)
        : state::SharedColors { state::SharedColors::Custom {} };
    if (const auto* built_in = std::get_if<state::SharedColors::BuiltIn>(&shared.value)) {
        colors.set("built_in", state::built_in_theme_name(built_in->theme));
    } else {
        Value custom = Value::object();
        custom.set("css", std::get<state::SharedColors::Custom>(shared.value).css);
        colors.set("custom", std::move(custom));
    }
    Value object = Value::object();
    object.set("name", theme.name);
    object.set("colors", std::move(colors));
    object.set("logo", look.logo ? look.logo->to_value() : Value());
    object.set("background", look.background ? look.background->to_value() : Value());
    std::string text;
    compact_into(text, object.canonical());
    return sha256_hex(text);
}

std::optional<std::string> preview_image_data_url(const state::ThemeFile& theme, bool in_use,
    const std::optional<std::string>& reference, const PreviewBox& box)
{
    if (!in_use || !names_carried_image(theme, reference))
        return std::nullopt;
    const std::string& bytes = theme.images.at(*reference);
    if (!image_dimensions_ok(bytes))
        return std::nullopt;
    Picture picture = decode_picture(bytes);
    if (!picture)
        return std::nullopt;
    picture = apply_exif_orientation(std::move(picture), jpeg_exif_orientation(bytes));
    if (box.crop) {
        int w = picture.width();
        int h = picture.height();
        double ratio = double(box.crop_width) / double(box.crop_height);
        int crop_w = std::max(1, std::min(w, int(std::lround(h * ratio))));
        int crop_h = std::max(1, std::min(h, int(std::lround(w / ratio))));
        picture = crop_picture(picture, (w - crop_w) / 2, (h - crop_h) / 2, crop_w, crop_h);
    }
    if (picture.width() > box.max_width || picture.height() > box.max_height) {
        double scale = std::min(double(box.max_width) / picture.width(), double(box.max_height) / picture.height());
        int w = std::max(1, int(std::lround(picture.width() * scale)));
        int h = std::max(1, int(std::lround(picture.height() * scale)));
        picture = resize_picture(picture, w, h, ResizeFilter::Triangle);
        if (!picture)
            return std::nullopt;
    }
    bool png = picture.is_transparent();
    auto encoded = png ? encode_png(picture) : encode_jpeg(picture, 80);
    if (!encoded)
        return std::nullopt;
    return fmt::format("data:{};base64,{}", png ? "image/png" : "image/jpeg", base64_encode(*encoded));
}

state::ThemeLook theme_file_preview_look(const state::ThemeFile& theme)
{
    state::ThemeLook look = theme.look;
    if (look.logo) {
        look.logo->background_image = preview_image_data_url(theme, look.logo->use_background_image,
            theme.look.logo->background_image, LOGO_PREVIEW);
        look.logo->muted_background_image.reset();
    }
    if (look.background)
        look.background->background_image = preview_image_data_url(theme, look.background->use_image,
            theme.look.background->background_image, BACKGROUND_PREVIEW);
    return look;
}

} // namespace libs::themes
