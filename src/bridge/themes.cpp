// themes.* and images.*: theme files and library themes offered to the
// page, the parts of an offer put on, the undo of the last look change, and
// the image picker's store.
#include "bridge/bridge.h"
#include "bridge/library_records.h"
#include "bridge/page_records.h"

#include "libs/online/checksum.h"
#include "libs/online/library_flows.h"
#include "libs/shell/deep_link.h"
#include "libs/shell/file_tokens.h"
#include "libs/themes/carried_images.h"
#include "libs/themes/custom_images.h"
#include "libs/themes/theme_file.h"
#include "libs/themes/theme_offers.h"
#include "libs/themes/theme_operations.h"
#include "state/path.h"

namespace bridge::themes {

namespace {

using state::ThemeFile;

using bridge::LibraryTheme;

using libs::themes::theme_offers;
constexpr std::string_view OFFER_GONE = libs::themes::ThemeOffers::GONE;

// What the page shows of an offer, but its id.
ThemeOffer offer_value(const ThemeFile& file)
{
    auto preview = libs::themes::theme_file_preview_look(file);
    return ThemeOffer { file.name, file.author, file.description, state::colors_of(preview), preview.logo,
        preview.background, std::nullopt, std::nullopt, 0 };
}

struct Opened {
    ThemeFile file;
    state::ThemeSource source;
    ThemeOffer shown;
};

// The offer kept and shown with its id.
utils::Result<Value> offer_opened(utils::Result<Opened> opened)
{
    if (opened.is_error())
        return opened.release_error();
    Opened offer = opened.release_value();
    offer.shown.offer_id = theme_offers().offer(std::move(offer.file), std::move(offer.source));
    return utils::json::record_value(offer.shown);
}

} // namespace

// Reading the archive and preparing the preview images run on a job thread.
void open_file(WindowedApp& app, const TokenParams& params, Done done)
{
    auto path = libs::shell::find(libs::shell::Purpose::ThemeFile, params.token);
    if (!path)
        return done(utils::Error(std::string(OFFER_GONE)));
    answer_after_job<Opened>(
        app, std::move(done),
        [path = *path]() -> utils::Result<Opened> {
            ThemeFile file = TRY(libs::themes::read_theme_file_at(path));
            state::ImportedSource source { libs::themes::theme_fingerprint(file) };
            ThemeOffer shown = offer_value(file);
            return Opened { std::move(file), std::move(source), std::move(shown) };
        },
        offer_opened, "Opening stopped unexpectedly.");
}

// The record is checked on a job thread and kept here for the download.
void lookup_library(WindowedApp& app, const ThemeIdParams& params, Done done)
{
    const std::string& id = params.theme_id;
    if (!libs::shell::is_valid_library_id(id, "th-"))
        return done(utils::Error("This is not a theme of the library."));
    answer_after_job<LibraryTheme>(
        app, std::move(done),
        [id] { return libs::online::look_up_theme(libs::online::LibraryFlowContext::process(nullptr), id); },
        [id](utils::Result<LibraryTheme> theme) -> utils::Result<Value> {
            if (theme.is_error())
                return theme.release_error();
            libs::online::looked_up_themes().keep(id, theme.release_value());
            return Value();
        });
}

// The download, its checks and the reading of the theme file run on a
// transfer thread; the bytes are dropped once the theme is read.
void download_library(WindowedApp& app, const ThemeIdParams& params, Done done)
{
    auto theme = libs::online::looked_up_themes().take(params.theme_id);
    if (!theme)
        return done(utils::Error("This theme is no longer offered. Open its link again."));
    answer_after_transfer<Opened>(
        app, std::move(done),
        [theme = std::move(*theme)]() -> utils::Result<Opened> {
            std::string bytes = TRY(
                libs::online::download_library_theme(libs::online::LibraryFlowContext::process(nullptr), theme));
            ThemeFile file = TRY(libs::themes::import_theme_file(bytes));
            file = bridge::with_library_texts(std::move(file), theme);
            state::LibrarySource source { theme.id, libs::online::normalized_digest(theme.checksum) };
            ThemeOffer shown = offer_value(file);
            shown.size = theme.size;
            shown.library_id = theme.id;
            return Opened { std::move(file), std::move(source), std::move(shown) };
        },
        offer_opened);
}

namespace {

struct KeptImages {
    ThemeFile file;
    std::vector<std::filesystem::path> created;
};

} // namespace

// The carried pictures are stored on a job thread; the saved theme, the
// colours list and the settings change on this one.
void put_on(WindowedApp& app, const PutOnParams& params, Done done)
{
    const auto* offer = theme_offers().find(params.offer_id);
    if (!offer)
        return done(utils::Error(std::string(OFFER_GONE)));
    state::LookParts parts { params.colors, params.logo, params.background };
    if (!parts.colors && !parts.logo && !parts.background)
        return done(utils::Error("Choose at least one part of the theme to use."));
    auto& stores = libs::themes::process_theme_stores();
    if (auto begun = libs::themes::begin_theme_import(stores); begun.is_error())
        return done(begun.release_error());
    answer_after_job<KeptImages>(
        app, std::move(done),
        [offered = offer->file, folder = stores.image_folder,
            owned = stores.owned_list]() -> utils::Result<KeptImages> {
            ThemeFile file { offered->name, offered->author, offered->description, offered->look, {} };
            auto created = TRY(libs::themes::keep_carried_images(file.look, offered->images, folder, owned));
            return KeptImages { std::move(file), std::move(created) };
        },
        [&app, source = offer->source, parts](utils::Result<KeptImages> kept) -> utils::Result<Value> {
            if (kept.is_error())
                return kept.release_error();
            auto images = kept.release_value();
            TRY(libs::themes::finish_theme_import(libs::themes::process_theme_stores(), std::move(images.file),
                images.created, source, parts));
            // The colours list and the saved themes reach the page before
            // the settings that name their entries.
            app.pump().pass();
            return config_reply(app);
        },
        "Importing stopped unexpectedly.");
}

utils::Result<Value> undo_look(WindowedApp& app, const NoParams& params)
{
    libs::themes::undo_theme_import(libs::themes::process_theme_stores());
    return config::get(app, params);
}

} // namespace bridge::themes

namespace bridge {

namespace {

Value offer_source(const ThemeOffer& offer)
{
    auto source = Value::object();
    if (!offer.library_id) {
        source.set("kind", "file");
        return source;
    }
    source.set("kind", "library");
    source.set("library_id", *offer.library_id);
    return source;
}

} // namespace

const std::array<utils::json::OutField<ThemeOffer>, 9> ThemeOffer::JSON_FIELDS {
    utils::json::out_field<&ThemeOffer::name>("name"),
    utils::json::out_field<&ThemeOffer::author>("author"),
    utils::json::out_field<&ThemeOffer::description>("description"),
    utils::json::out_field<&ThemeOffer::colors>("colors"),
    utils::json::out_field<&ThemeOffer::logo>("logo"),
    utils::json::out_field<&ThemeOffer::background>("background"),
    utils::json::out_field<&ThemeOffer::size>("size").doc(
        "Bytes announced by the theme library; null for a theme file."),
    utils::json::custom_field<ThemeOffer>("source", R"({ kind: "file" } | { kind: "library"; library_id: string })",
        offer_source),
    utils::json::out_field<&ThemeOffer::offer_id>("offer_id"),
};

} // namespace bridge

namespace bridge::images {

// Copying and checking the picture run on a job thread.
void store(WindowedApp& app, const TokenParams& params, Done done)
{
    auto path = libs::shell::find(libs::shell::Purpose::Image, params.token);
    if (!path)
        return done(utils::Error("This image is no longer chosen. Pick it again."));
    answer_after_job<std::string>(
        app, std::move(done),
        [path = *path] { return state::copy_file(path.string(), libs::themes::save_picked_image); },
        [](utils::Result<std::string> url) -> utils::Result<Value> {
            if (url.is_error())
                return url.release_error();
            auto out = Value::object();
            out.set("url", url.release_value());
            return out;
        });
}

} // namespace bridge::images
