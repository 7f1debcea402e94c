#include "libs/online/library_flows.h"

#include "platform/file.h"
#include "state/soundpack_library/soundpack_library.h"
#include "state/soundpack_validator.h"

namespace libs::online {

LibraryFlowContext LibraryFlowContext::process(std::function<void()> after_install)
{
    LibraryFlowContext context;
    context.library = LibraryContext::process();
    context.install_state = state::soundpack_library::library_pack_install_state;
    context.install = state::soundpack_library::replace_soundpack_from_zip;
    context.after_install = std::move(after_install);
    return context;
}

utils::Result<PackOffer> look_up_pack(const LibraryFlowContext& context, std::string_view pack_id)
{
    auto fetched = TRY(fetch_pack(context.library, pack_id));
    auto pack = TRY(check_pack_response(pack_id, std::move(fetched)));
    bool mouse = pack.kind() == "mouse";
    InstalledVersion installed = context.install_state(pack.id, mouse, pack.revision);
    return PackOffer { std::move(pack), installed };
}

utils::Result<InstalledPack> install_library_pack(const LibraryFlowContext& context, const LibraryPack& pack)
{
    auto archive = TRY(download_pack(context.library, pack));
    struct RemoveArchive {
        std::filesystem::path path;
        ~RemoveArchive() { (void)platform::remove_file(path); }
    } remove { archive };
    TRY(state::validate_soundpack_zip(archive.string()));
    PackKindHint kind = pack.kind() == "mouse" ? PackKindHint::Mouse : PackKindHint::Keyboard;
    auto installed = TRY(context.install(archive, pack.id, kind));
    if (context.after_install)
        context.after_install();
    return installed;
}

utils::Result<LibraryTheme> look_up_theme(const LibraryFlowContext& context, std::string_view theme_id)
{
    auto fetched = TRY(fetch_theme(context.library, theme_id));
    return check_theme_response(theme_id, std::move(fetched));
}

utils::Result<std::string> download_library_theme(const LibraryFlowContext& context, const LibraryTheme& theme)
{
    return download_theme(context.library, theme);
}

Held<LibraryPack>& looked_up_packs()
{
    static Held<LibraryPack> held;
    return held;
}

Held<LibraryTheme>& looked_up_themes()
{
    static Held<LibraryTheme> held;
    return held;
}

} // namespace libs::online
