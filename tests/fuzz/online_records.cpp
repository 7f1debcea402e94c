// Records from the network: any text as a release list, a library pack or
// theme description (with their checks), a checksum list and a release
// address. A checked description is the one asked for.

#include "fuzz_support.h"
#include "libs/online/auto_updater.h"
#include "libs/online/library_client.h"

using namespace libs::online;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::string_view text = fuzz::text_of(data + 1, size - 1);
    switch (data[0] % 4) {
    case 0:
        if (auto releases = read_release_list(text); releases.is_ok())
            for (const auto& release : *releases)
                for (const auto& asset : release.assets)
                    for (auto kind : { CopyKind::Portable, CopyKind::Package })
                        (void)is_installer_asset(asset.name, kind);
        break;
    case 1:
        if (auto pack = libs::online::read_pack_response(text); pack.is_ok()) {
            std::string const asked = pack->id;
            if (auto checked = libs::online::check_pack_response(asked, *pack); checked.is_ok())
                fuzz::check(checked->id == asked, "a checked pack is the one asked for");
        }
        break;
    case 2:
        if (auto theme = libs::online::read_theme_response(text); theme.is_ok()) {
            std::string const asked = theme->id;
            if (auto checked = libs::online::check_theme_response(asked, *theme); checked.is_ok())
                fuzz::check(checked->id == asked, "a checked theme is the one asked for");
        }
        break;
    default: {
        std::size_t const cut = text.find('\n');
        std::string_view const path = text.substr(0, cut);
        (void)find_checksum_in_sums(cut == std::string_view::npos ? std::string_view() : text.substr(cut + 1), path);
        (void)tag_from_release_url(text);
    }
    }
    return 0;
}
