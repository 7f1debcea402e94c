// Versions, the installer choice, release pages and checksum lists: the
// pure parts of release discovery.
#include "libs/online/auto_updater.h"
#include "libs/online/checksum.h"
#include "utils/semver.h"
#include "utils/sha256.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace online = libs::online;

namespace {

online::Services site()
{
    online::Services services;
    services.releases_api_base = "https://api.example";
    services.releases_site_base = "https://site.example";
    return services;
}

} // namespace

TEST(Versions, NewerThanTheRunningVersion)
{
    struct Case {
        const char* text;
        bool newer;
    };
    const std::vector<Case> cases = {
        { "3.5.12", true },
        { "3.6.0", true },
        { "4.0.0-beta.1", true },
        { "3.5.11+2", true }, // build metadata orders above none
        { "3.5.11", false },
        { "3.5.10", false },
        { "3.5.11-rc.1", false },
        { "v3.6.0", false },
        { "3.6", false },
        { "", false },
        { "3.6.0 ", false },
        { "03.6.0", false },
        { "3.6.0-01", false }, // leading zero in a numeric pre-release part
        { "99999999999999999999.0.0", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(online::is_newer_version(c.text), c.newer);
    }
}

TEST(Versions, OrderFollowsPrecedenceThenBuild)
{
    // Each lower than the next.
    const std::vector<std::string> ascending = {
        "1.0.0-alpha",
        "1.0.0-alpha.1",
        "1.0.0-alpha.beta",
        "1.0.0-beta",
        "1.0.0-beta.2",
        "1.0.0-beta.11",
        "1.0.0-rc.1",
        "1.0.0",
        "1.0.0+1",
        "1.0.0+2",
        "1.0.0+10",
        "1.0.0+a",
        "1.0.1",
        "1.1.0",
        "2.0.0",
    };
    for (std::size_t i = 0; i + 1 < ascending.size(); ++i) {
        SCOPED_TRACE(ascending[i] + " < " + ascending[i + 1]);
        auto a = utils::parse(ascending[i]);
        auto b = utils::parse(ascending[i + 1]);
        ASSERT_TRUE(a.is_ok());
        ASSERT_TRUE(b.is_ok());
        EXPECT_TRUE(utils::compare(*a, *b) < 0);
        EXPECT_TRUE(utils::compare(*b, *a) > 0);
        EXPECT_EQ(utils::to_string(*a), ascending[i]);
    }
}

TEST(Versions, OfferFromARelease)
{
    online::GitHubRelease release;
    release.tag_name = "vv3.6.0";
    release.name = "Autumn";
    release.published_at = "2026-10-01T10:00:00+02:00";
    release.assets = {
        { "clackwave-x64.msi", "https://dl/msi", "", 0 },
        { "Clackwave_3.6.0_X64.AppImage", "https://dl/first", "", 0 },
        { "clackwave_x64_again.appimage", "https://dl/second", "", 0 },
    };
    auto info = online::update_info_from_release("3.5.11", release, site());
    ASSERT_TRUE(info.is_ok());
    EXPECT_EQ(info.value().latest_version, "3.6.0");
    EXPECT_TRUE(info.value().update_available);
    EXPECT_EQ(info.value().download_url, "https://dl/first");
    EXPECT_EQ(info.value().release_url, "https://site.example/quillbright/clackwave/releases/tag/v3.6.0");
    ASSERT_TRUE(info.value().published_at.has_value());
    EXPECT_EQ(info.value().published_at->seconds, 1'790'841'600);

    for (const char* tag : { "V3.6.0", "release-7" }) {
        release.tag_name = tag;
        auto refused = online::update_info_from_release("3.5.11", release, site());
        ASSERT_TRUE(refused.is_error());
        EXPECT_EQ(refused.error().kind, online::UpdateError::Kind::InvalidVersion);
    }
}

TEST(Versions, InstallerAssetNames)
{
    using online::CopyKind;
    struct Case {
        const char* name;
        CopyKind kind;
        const char* arch;
        bool installer;
    };
    const std::vector<Case> cases = {
        { "Clackwave_3.6.0_X64.AppImage", CopyKind::Portable, "amd64", true },
        { "clackwave-x86_64.AppImage", CopyKind::AppImage, "amd64", true },
        { "clackwave_arm64.AppImage", CopyKind::AppImage, "arm64", false },
        { "clackwave-x64.exe", CopyKind::Portable, "amd64", false },
        { "clackwave-x64.AppImage.zsync", CopyKind::AppImage, "amd64", false },
        { "clackwave_3.6.0_amd64.deb", CopyKind::Portable, "amd64", false },
        // The package takes the .deb of its own architecture.
        { "clackwave_3.6.0_amd64.deb", CopyKind::Package, "amd64", true },
        { "Clackwave_3.6.0-1_AMD64.DEB", CopyKind::Package, "amd64", true },
        { "clackwave_3.6.0_arm64.deb", CopyKind::Package, "arm64", true },
        { "clackwave_3.6.0_arm64.deb", CopyKind::Package, "amd64", false },
        { "clackwave_3.6.0_i386.deb", CopyKind::Package, "amd64", false },
        { "clackwave-dbgsym_3.6.0_amd64.deb", CopyKind::Package, "amd64", false },
        { "clackwave_amd64.deb", CopyKind::Package, "amd64", false },
        { "clackwave_3.6.0_amd64.deb.asc", CopyKind::Package, "amd64", false },
        { "Clackwave-3.6.0-x86_64.AppImage", CopyKind::Package, "amd64", false },
        { "clackwave_3.6.0_.deb", CopyKind::Package, "", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.arch);
        EXPECT_EQ(online::is_installer_asset(c.name, c.kind, c.arch), c.installer);
    }
}

TEST(Versions, ThePackageOfThisArchitecture)
{
    // dpkg's name for the machine this test runs on, when it has dpkg.
    std::string arch;
    if (FILE* dpkg = ::popen("dpkg --print-architecture 2>/dev/null", "r")) {
        char line[64] = {};
        if (std::fgets(line, sizeof line, dpkg))
            arch = line;
        ::pclose(dpkg);
    }
    while (!arch.empty() && (arch.back() == '\n' || arch.back() == ' '))
        arch.pop_back();
    if (arch.empty())
        GTEST_SKIP() << "no dpkg here";
    EXPECT_EQ(online::package_architecture(), arch);
    EXPECT_TRUE(online::is_installer_asset("clackwave_3.6.0_" + arch + ".deb", online::CopyKind::Package));
}

TEST(Versions, ThePackageIsOfferedItsDeb)
{
    online::GitHubRelease release { "v3.6.0", "Clackwave 3.6.0", "", "", false, {} };
    std::string here = "clackwave_3.6.0_" + std::string(online::package_architecture()) + ".deb";
    for (const std::string& name : std::vector<std::string> { "Clackwave-3.6.0-x86_64.AppImage",
             "clackwave_3.6.0_arm64.deb", here, "SHA256SUMS.txt" })
        release.assets.push_back({ name, "https://dl.example/v3.6.0/" + name, "application/octet-stream", 1 });
    auto services = site();
    for (auto [kind, wanted] : std::vector<std::pair<online::CopyKind, std::string>> {
             { online::CopyKind::Portable, "Clackwave-3.6.0-x86_64.AppImage" },
             { online::CopyKind::AppImage, "Clackwave-3.6.0-x86_64.AppImage" }, { online::CopyKind::Package, here } }) {
        SCOPED_TRACE(wanted);
        services.copy_kind = kind;
        auto info = online::update_info_from_release("3.5.11", release, services);
        ASSERT_TRUE(info.is_ok());
        EXPECT_EQ(info.value().download_url, "https://dl.example/v3.6.0/" + wanted);
    }
}

TEST(Versions, TagFromTheLatestRedirect)
{
    struct Case {
        const char* location;
        std::optional<std::string> tag;
    };
    const std::vector<Case> cases = {
        { "https://site/quillbright/clackwave/releases/tag/v3.6.0", "v3.6.0" },
        { "https://site/quillbright/clackwave/releases/tag/v3.6.0?x=1", "v3.6.0" },
        { "https://site/quillbright/clackwave/releases/tag/v3.6.0#top", "v3.6.0" },
        { "/releases/tag/v3.6.0/assets", "v3.6.0" },
        { "https://site/quillbright/clackwave/releases/tag/", std::nullopt },
        { "https://site/quillbright/clackwave/releases", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.location);
        EXPECT_EQ(online::tag_from_release_url(c.location), c.tag);
    }
}

TEST(Versions, AssetsPageKeepsEachFileOfTheReleaseFolderOnce)
{
    std::string prefix = "/quillbright/clackwave/releases/download/v3.6.0/";
    std::string page = "<ul><li><a href=\"" + prefix
        + "Clackwave-x64.AppImage\" rel=nofollow>"
          "<a href=\""
        + prefix
        + "Clackwave-x64.AppImage\">again</a>"
          "<a href=\""
        + prefix
        + "sub/inner.AppImage\">sub</a>"
          "<a href=\"/quillbright/clackwave/releases/download/v3.5.0/old.AppImage\">"
          "<a href=\""
        + prefix
        + "SHA256SUMS.txt\">sums</a>"
          "<a href=\""
        + prefix + "\">empty</a>";
    auto assets = online::scan_release_assets_page(page, "v3.6.0", site());
    ASSERT_EQ(assets.size(), 2u);
    EXPECT_EQ(assets[0].name, "Clackwave-x64.AppImage");
    EXPECT_EQ(assets[0].browser_download_url, "https://site.example" + prefix + "Clackwave-x64.AppImage");
    EXPECT_EQ(assets[1].name, "SHA256SUMS.txt");
}

TEST(Versions, ChecksumListLookup)
{
    std::string upper(64, 'A');
    std::string lower(64, 'a');
    struct Case {
        const char* name;
        std::string sums;
        const char* file;
        std::optional<std::string> digest;
    };
    const std::vector<Case> cases = {
        { "upper case, star, folder", "# sums\r\n\r\n" + upper + "  *dist/Clackwave_X64.AppImage\r\n",
            "clackwave_x64.appimage", lower },
        { "first matching line wins", std::string(64, '1') + " a.AppImage\n" + std::string(64, '2') + " a.AppImage\n",
            "/tmp/a.AppImage", std::string(64, '1') },
        { "single word ends the search", "justaword\n" + lower + " a.AppImage\n", "a.AppImage", std::nullopt },
        { "63 digits skipped", std::string(63, 'a') + " a.AppImage\n", "a.AppImage", std::nullopt },
        { "65 digits skipped", std::string(65, 'a') + " a.AppImage\n", "a.AppImage", std::nullopt },
        { "non-hex skipped", std::string(63, 'a') + "g a.AppImage\n" + lower + " a.AppImage", "a.AppImage", lower },
        { "backslash folder", lower + " dist\\a.AppImage\n", "a.AppImage", lower },
        { "other file", lower + " b.AppImage\n", "a.AppImage", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(online::find_checksum_in_sums(c.sums, c.file), c.digest);
    }
}

TEST(Checksums, FileAgainstExpectedDigest)
{
    test::TempDir dir;
    EXPECT_EQ(utils::hex_lower(std::string("\x00\x0f\xa0\xff", 4)), "000fa0ff");

    auto empty = dir / "empty";
    test::write_file(empty, "");
    const std::string empty_digest = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
    EXPECT_FALSE(online::sha256_file(empty, empty_digest).has_value());
    EXPECT_FALSE(online::sha256_file(empty,
        " \n" + std::string("E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855") + "\r\n")
                     .has_value());

    // Across the block boundary: the digest equals a one-pass digest.
    for (std::size_t size : { online::CHECKSUM_BLOCK, online::CHECKSUM_BLOCK + 1 }) {
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = char(i * 7);
        auto file = dir / ("f" + std::to_string(size));
        test::write_file(file, bytes);
        EXPECT_FALSE(online::sha256_file(file, utils::sha256_hex(bytes)).has_value()) << size;
    }

    auto short_digest = online::sha256_file(empty, empty_digest.substr(1));
    ASSERT_TRUE(short_digest.has_value());
    EXPECT_EQ(short_digest->kind, online::InstallError::Kind::ChecksumMismatch);
    EXPECT_EQ(short_digest->display(),
        "Checksum mismatch: expected " + empty_digest.substr(1) + ", got " + empty_digest);

    auto missing = online::sha256_file(dir / "missing", empty_digest);
    ASSERT_TRUE(missing.has_value());
    EXPECT_EQ(missing->display(),
        "I/O error: Cannot open " + (dir / "missing").string() + ": No such file or directory");
}
