// Import of a 30 MiB theme file carrying two 10 MiB images: time and peak
// resident memory. Prints figures; asserts nothing.
#include "libs/themes/theme_file.h"
#include "libs/themes/theme_fixtures.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A noise PNG just under the image cap (noise does not compress).
std::string noise_png(int side, unsigned seed)
{
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, side, side);
    std::mt19937 random(seed);
    guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    int stride = gdk_pixbuf_get_rowstride(pixbuf);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side * 4; ++x)
            pixels[y * stride + x] = guchar(random());
    gchar* buffer = nullptr;
    gsize size = 0;
    gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", nullptr, "compression", "0", nullptr);
    std::string out(buffer, size);
    g_free(buffer);
    g_object_unref(pixbuf);
    return out;
}

// VmHWM: the peak of this process image (ru_maxrss would carry the
// spawning process's peak across exec).
long peak_rss_kib()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return 0;
}

} // namespace

// Reads the file in a fresh process, so its peak memory is the import's own.
int read_file(const char* path)
{
    long before = peak_rss_kib();
    auto start = std::chrono::steady_clock::now();
    auto theme = libs::themes::read_theme_file_at(path);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("read and import: %.0f ms, %s; peak RSS %.1f MiB at start, %.1f MiB after\n", ms,
        theme.is_ok() ? "accepted" : theme.error().message().c_str(), before / 1024.0, peak_rss_kib() / 1024.0);
    return theme.is_ok() ? 0 : 1;
}

int main(int argc, char** argv)
{
    if (argc == 3 && std::string_view(argv[1]) == "read")
        return read_file(argv[2]);
    std::string logo = noise_png(1600, 1);
    std::string background = noise_png(1600, 2);
    for (int side = 1590; logo.size() > libs::themes::MAX_IMAGE; side -= 10)
        logo = noise_png(side, 1), background = noise_png(side, 2);
    std::string manifest = R"({"format": 1, "name": "Big", "colors": {"built_in": "Dark"},
        "logo": {"border_color": "", "text_color": "", "shadow_color": "", "background_color": "",
                 "background_image": "logo.png", "use_background_image": true, "muted_background": "",
                 "use_muted_background_image": false, "dimmed_when_muted": false},
        "background": {"background_color": "", "background_image": "background.png", "use_image": true}})";
    std::size_t padding = libs::themes::MAX_THEME_FILE - logo.size() - background.size() - 4096;
    std::string file = test::zip({ { "theme.json", manifest }, { "logo.png", logo, false },
        { "background.png", background, false }, { "padding.bin", std::string(padding, 'p'), false } });
    std::printf("theme file %.2f MiB, images %.2f + %.2f MiB\n", file.size() / 1048576.0, logo.size() / 1048576.0,
        background.size() / 1048576.0);
    std::string path = "/tmp/theme_import_bench.kxtheme";
    std::ofstream(path, std::ios::binary) << file;
    char self[4096];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    self[length > 0 ? length : 0] = 0;
    char* args[] = { self, const_cast<char*>("read"), path.data(), nullptr };
    pid_t child = 0;
    int status = 1;
    if (posix_spawn(&child, self, nullptr, nullptr, args, environ) == 0)
        waitpid(child, &status, 0);
    unlink(path.c_str());
    return status == 0 ? 0 : 1;
}
