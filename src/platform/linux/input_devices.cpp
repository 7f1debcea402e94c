#include "platform/input_devices.h"

#include "platform/file.h"
#include "platform/linux/input_common.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

namespace platform {

namespace {

template<std::size_t N>
bool test_bit(const std::array<unsigned long, N>& bits, unsigned bit)
{
    constexpr unsigned per = sizeof(unsigned long) * 8;
    return bit / per < N && (bits[bit / per] >> (bit % per)) & 1UL;
}

} // namespace

Kind classify_evdev(int fd)
{
    constexpr unsigned per = sizeof(unsigned long) * 8;
    std::array<unsigned long, (KEY_MAX + per) / per> keys {};
    std::array<unsigned long, (REL_MAX + per) / per> rels {};
    if (::ioctl(fd, EVIOCGBIT(EV_KEY, sizeof keys), keys.data()) < 0)
        return Kind::Other;
    (void)::ioctl(fd, EVIOCGBIT(EV_REL, sizeof rels), rels.data());
    if (test_bit(keys, KEY_A) && test_bit(keys, KEY_Z) && test_bit(keys, KEY_SPACE))
        return Kind::Keyboard;
    if (test_bit(keys, BTN_LEFT) && test_bit(rels, REL_X))
        return Kind::Mouse;
    return Kind::Other;
}

int scroll_notches(double& sum, double delta, double increment)
{
    double step = increment < 0 ? -increment : increment;
    if (step == 0)
        return 0;
    sum += delta;
    int notches = 0;
    while (sum >= step) {
        sum -= step;
        ++notches;
    }
    while (sum <= -step) {
        sum += step;
        --notches;
    }
    return increment < 0 ? -notches : notches;
}

std::optional<std::string> device_node_property(Display* display, int device)
{
    Atom property = XInternAtom(display, "Device Node", True);
    if (property == None)
        return std::nullopt;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XIGetProperty(display, device, property, 0, 1024, False, AnyPropertyType, &type, &format, &items, &after, &data)
        != Success)
        return std::nullopt;
    std::string node;
    if (data && type == XA_STRING && format == 8 && items > 0)
        node.assign(reinterpret_cast<char*>(data), ::strnlen(reinterpret_cast<char*>(data), items));
    if (data)
        XFree(data);
    if (node.empty())
        return std::nullopt;
    return node;
}

namespace {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// The sysfs folder of an evdev node's device, "/sys/class/input/eventN/device".
std::filesystem::path sysfs_device(const std::string& path)
{
    std::string leaf = std::filesystem::path(path).filename().string();
    return std::filesystem::path("/sys/class/input") / leaf / "device";
}

std::optional<std::string> read_first_line(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line))
        return std::nullopt;
    return line;
}

std::vector<RawDevice> list_from_x(Display* display)
{
    std::vector<RawDevice> devices;
    int count = 0;
    XIDeviceInfo* info = XIQueryDevice(display, XIAllDevices, &count);
    for (int i = 0; info && i < count; ++i) {
        Kind kind = Kind::Other;
        if (info[i].use == XISlaveKeyboard)
            kind = Kind::Keyboard;
        else if (info[i].use == XISlavePointer)
            kind = Kind::Mouse;
        else if (info[i].use != XIFloatingSlave)
            continue; // master devices stand for all their slaves
        auto node = device_node_property(display, info[i].deviceid);
        if (!node)
            continue;
        devices.push_back({ *node, kind, 0 });
    }
    if (info)
        XIFreeDeviceInfo(info);
    return devices;
}

std::vector<RawDevice> list_from_dev_input()
{
    std::vector<RawDevice> devices;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/input", error)) {
        std::string name = entry.path().filename().string();
        if (name.rfind("event", 0) != 0)
            continue;
        auto fd = open_file(entry.path(), O_RDONLY | O_NONBLOCK);
        if (fd.is_error())
            continue;
        Kind kind = classify_evdev(fd->get());
        devices.push_back({ entry.path().string(), kind, 0 });
    }
    return devices;
}

} // namespace

utils::Result<std::vector<RawDevice>> list()
{
    const char* display_name = std::getenv("DISPLAY");
    if (display_name && *display_name) {
        DisplayPtr display(XOpenDisplay(nullptr));
        int opcode = 0, event = 0, error = 0;
        if (display && XQueryExtension(display.get(), "XInputExtension", &opcode, &event, &error))
            return list_from_x(display.get());
    }
    return list_from_dev_input();
}

std::optional<std::string> node_name(const std::string& path)
{
    return read_first_line(sysfs_device(path) / "name");
}

std::optional<std::string> hardware_id(const std::string& path)
{
    auto id = sysfs_device(path) / "id";
    auto vendor = read_first_line(id / "vendor");
    auto product = read_first_line(id / "product");
    if (!vendor || !product || *vendor == "0000")
        return std::nullopt;
    auto upper = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
        return text;
    };
    return "VID_" + upper(*vendor) + "&PID_" + upper(*product) + "&";
}

} // namespace platform
