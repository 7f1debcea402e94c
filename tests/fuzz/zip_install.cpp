// A pack ZIP: any bytes, read for its config and installed into a packs
// folder beside another folder. Whatever the archive holds, nothing is
// written outside the new pack folder, and a failed install leaves no file.

#include "state/soundpack_library/zip_install.h"
#include "fuzz_support.h"
#include "state/soundpack_library/archive/zip_module.h"
#include "state/soundpack_validator.h"

#include <clocale>

using namespace state::soundpack_library;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::setlocale(LC_CTYPE, "C.UTF-8"); // as the program does, for UTF-8 entry names
    fuzz::require_module(state::soundpack_library::archive::MODULE_FILE);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    auto const hint = static_cast<PackKindHint>(data[0] % 3);
    auto work = fuzz::fresh_folder("zip");
    auto archive = work / "pack.zip";
    test::write_file(archive, fuzz::text_of(data + 1, size - 1));
    test::write_file(work / "outside" / "file", "x");
    auto root = work / "root";
    fuzz::fs::create_directories(root);

    (void)read_zip_config_text(archive);
    (void)state::validate_soundpack_zip(archive.string());
    (void)zip_pack_id(archive);
    (void)zip_pack_install_state(archive, hint, root);
    auto installed = extract_soundpack_zip(archive, hint, root);

    std::string inside;
    if (installed.is_ok()) {
        inside = (fuzz::fs::path("root") / installed->pack_id).string();
        fuzz::check(fuzz::fs::is_directory(work / inside), "an installed pack has its folder");
    }
    for (auto const& entry : fuzz::entries_below(work)) {
        if (entry == "pack.zip" || entry == "outside" || entry == "outside/file" || entry == "root"
            || entry == "root/keyboard" || entry == "root/mouse")
            continue;
        fuzz::check(!inside.empty() && (entry == inside || entry.starts_with(inside + "/")),
            "an install writes only into its new pack folder, and a failed one leaves nothing");
        fuzz::check(!fuzz::fs::is_symlink(work / entry), "an install writes no links");
    }
    fuzz::check(test::read_file(work / "outside" / "file") == "x", "an install leaves other folders alone");
    return 0;
}
