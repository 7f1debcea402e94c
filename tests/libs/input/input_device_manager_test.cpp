#include "libs/input/input_device_manager.h"

#include <gtest/gtest.h>

using namespace libs::input;
using platform::Kind;
using platform::RawDevice;

TEST(InputDeviceManager, IdentifierIsSipHashOfPathWithoutLeadingZeros)
{
    EXPECT_EQ(id_for_path("abc"), "ef09e0f4895a251d");
    std::string id = id_for_path("/dev/input/event3");
    EXPECT_FALSE(id.empty());
    EXPECT_LE(id.size(), 16u);
    EXPECT_NE(id.front(), '0');
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(id, id_for_path("/dev/input/event3"));
}

TEST(InputDeviceManager, NamingRules)
{
    struct Case {
        const char* label;
        std::optional<std::string> node;
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        { "own name wins", "AT Translated Set 2 keyboard", "VID_046D&PID_C52B&", "AT Translated Set 2 keyboard" },
        { "vendor and product", std::nullopt, "VID_046D&PID_C52B&MI_00", "Logitech MX Master" },
        { "Unknown Device is skipped", "Unknown Device", "VID_046D&PID_C52B&MI_00", "Logitech MX Master" },
        { "empty name is skipped", "", "VID_046D&PID_C52B&", "Logitech MX Master" },
        { "vendor only", std::nullopt, "VID_046D&PID_C999&MI_00", "Logitech Device (VID:046D PID:C999)" },
        { "unknown vendor", std::nullopt, "VID_1234&PID_5678&", "Device VID:1234 PID:5678" },
        { "fields as written", std::nullopt, "VID_046d&PID_c52b&", "Logitech MX Master" },
        { "field runs to the next &", std::nullopt, "VID_045E&PID_0040#7&x", "Microsoft Device (VID:045E PID:0040#7)" },
        { "short field at the end", std::nullopt, "VID_04&PID_1", "Device VID:04 PID:1" },
        { "four characters when no & follows", std::nullopt, "HID\\VID_045E&PID_0040ABCDEF",
            "Microsoft Wheel Mouse Optical" },
        { "lower-case markers fall through", std::nullopt, "HID\\vid_046d&pid_c52b", "HID Device" },
        { "HID keyboard", std::nullopt, "HID_KEYBOARD_DEVICE", "HID Keyboard" },
        { "HID mouse", std::nullopt, "HID-Mouse", "HID Mouse" },
        { "nothing known", std::nullopt, "/dev/input/event7", "Input Device" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(name_from_rules(c.node, c.text), c.expected);
    }
}

TEST(InputDeviceManager, DeviceWithoutPathHasNoIdentifier)
{
    auto id = device_id(std::nullopt);
    ASSERT_FALSE(id);
    EXPECT_EQ(id.error().message(), "Failed to get device name size");
    EXPECT_EQ(device_id(std::string("/dev/input/event3")).value(), id_for_path("/dev/input/event3"));
}

TEST(InputDeviceManager, ListingKeepsKeyboardsThenMiceOncePerPath)
{
    std::vector<RawDevice> raw = {
        { "/dev/input/event5", Kind::Mouse, 0 }, { "/dev/input/event2", Kind::Keyboard, 0 },
        { "/dev/input/event9", Kind::Other, 0 }, // a game controller is never listed
        { "/dev/input/event5", Kind::Mouse, 7 }, // a second handle of the same device
        { "", Kind::Keyboard, 0 },               // cannot be named
    };
    auto devices = devices_from(raw);
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].kind, DeviceKind::Keyboard);
    EXPECT_EQ(devices[0].id, id_for_path("/dev/input/event2"));
    EXPECT_EQ(devices[1].kind, DeviceKind::Mouse);
    EXPECT_EQ(devices[1].id, id_for_path("/dev/input/event5"));
    EXPECT_EQ(devices[1].info_id, 7); // the later one replaced the earlier
    EXPECT_TRUE(devices[1].connected);
    EXPECT_EQ(devices[1].reserved_id, 0);
}
