#include "libs/online/installed_copy.h"

#include "platform/folders.h"
#include "platform/process.h"
#include "state/paths.h"
#include "utils/text.h"

namespace libs::online {

std::optional<std::filesystem::path> running_appimage()
{
    auto value = platform::env("APPIMAGE");
    if (!value || value->empty() || value->front() != '/')
        return std::nullopt;
    return std::filesystem::path(*value);
}

CopyKind running_copy_kind()
{
    if (running_appimage())
        return CopyKind::AppImage;
    auto exe = platform::executable_path();
    if (exe.is_ok() && state::is_package_install(exe.value()))
        return CopyKind::Package;
    return CopyKind::Portable;
}

std::string_view package_architecture()
{
#if defined(__x86_64__)
    return "amd64";
#elif defined(__aarch64__)
    return "arm64";
#elif defined(__i386__)
    return "i386";
#elif defined(__arm__) && defined(__ARM_PCS_VFP)
    return "armhf";
#elif defined(__arm__)
    return "armel";
#elif defined(__riscv) && __riscv_xlen == 64
    return "riscv64";
#elif defined(__powerpc64__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    return "ppc64el";
#elif defined(__s390x__)
    return "s390x";
#elif defined(__mips64) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    return "mips64el";
#else
    return "";
#endif
}

bool is_installer_asset(std::string_view name, CopyKind kind, std::string_view arch)
{
    std::string lower = utils::to_lower(name);
    if (kind == CopyKind::Package) {
        constexpr std::string_view PREFIX = "clackwave_";
        std::string tail = "_" + utils::to_lower(arch) + ".deb";
        // Something between the two: the version.
        return !arch.empty() && lower.size() > PREFIX.size() + tail.size() && lower.starts_with(PREFIX)
            && lower.ends_with(tail);
    }
    bool x64 = lower.find("x64") != std::string::npos || lower.find("x86_64") != std::string::npos;
    return lower.ends_with(".appimage") && x64;
}

std::vector<std::string> package_install_command(const std::filesystem::path& package)
{
    std::vector<std::string> command { "/usr/bin/pkexec", "/usr/bin/apt-get", "install", "-y", package.string() };
#ifdef CLACKWAVE_TEST_HOOKS
    if (auto recorder = platform::env("CLACKWAVE_TEST_INSTALLER"); recorder && !recorder->empty())
        command.insert(command.begin(), *recorder);
#endif
    return command;
}

} // namespace libs::online
