#include "libs/audio/device_manager.h"

#include "platform/pull_audio_host.h"

#include <gtest/gtest.h>

using namespace libs::audio;

namespace {

// Device k gets the rate 44100 + 1000 (k + 1).
void fill(platform::PullAudioHost& host, std::vector<std::string> names, std::optional<std::string> default_name)
{
    std::uint32_t rate = 44100;
    for (auto& name : names)
        host.devices.push_back({ name, rate += 1000 });
    host.default_output_name = std::move(default_name);
}

} // namespace

TEST(DeviceManager, IdentifiersHashTheName)
{
    struct Case {
        std::string kind, name, expected;
    };
    for (auto const& c : std::vector<Case> {
             { "output", "Speakers", "output_name:b6a535fede052183" },
             { "output", "a", "output_name:af63dc4c8601ec8c" },
             { "output", "", "output_name:cbf29ce484222325" },
             { "output", "aa", "output_name:089c4307b54596b7" },
             { "input", "Speakers", "input_name:b6a535fede052183" },
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(device_identifier(c.kind, c.name), c.expected);
    }
}

TEST(DeviceManager, ListsOutputsWithTheDefaultMarkedOrAFallback)
{
    platform::PullAudioHost host;
    fill(host, { "Speakers", "Headset", "Speakers" }, "Headset");
    DeviceManager manager(host);
    auto listed = manager.list_output_devices();
    ASSERT_TRUE(listed.is_ok());
    std::vector<AudioDeviceInfo> const expected = {
        { "output_name:b6a535fede052183", "Speakers", false },
        { device_identifier("output", "Headset"), "Headset", true },
        { "output_name:b6a535fede052183", "Speakers", false },
    };
    EXPECT_EQ(listed.value(), expected);

    platform::PullAudioHost empty;
    auto fallback = DeviceManager(empty).list_output_devices();
    ASSERT_TRUE(fallback.is_ok());
    EXPECT_EQ(fallback.value(), (std::vector<AudioDeviceInfo> { { "output_default", "Unknown", true } }));
    auto inputs = DeviceManager(empty).list_input_devices();
    EXPECT_EQ(inputs.value(), (std::vector<AudioDeviceInfo> { { "input_default", "Unknown", true } }));

    empty.list_fails = true;
    auto failed = DeviceManager(empty).list_output_devices();
    ASSERT_TRUE(failed.is_error());
    EXPECT_EQ(failed.error().message(), "Failed to enumerate output devices: device list unavailable");
}

TEST(DeviceManager, FindsByNameHashIndexOrDefault)
{
    platform::PullAudioHost host;
    fill(host, { "Speakers", "Headset", "Dock", "Speakers" }, "Dock");
    DeviceManager manager(host);
    struct Case {
        std::string id;
        std::optional<std::string> expected;
    };
    for (auto const& c : std::vector<Case> {
             { "output_default", "Dock" },
             { device_identifier("output", "Headset"), "Headset" },
             { device_identifier("output", "Speakers"), "Speakers" },
             { "output_2", "Dock" },
             { "output_+2", "Dock" },
             { "output_-2", std::nullopt },
             { "output_", std::nullopt },
             { "output_9", std::nullopt },
             { device_identifier("input", "Headset"), std::nullopt },
             { device_identifier("output", "Gone"), std::nullopt },
         }) {
        SCOPED_TRACE(c.id);
        auto found = manager.find_device(c.id);
        ASSERT_TRUE(found.is_ok());
        EXPECT_EQ(found.value(), c.expected);
    }
    EXPECT_FALSE(manager.test_device(device_identifier("output", "Gone")).value());
    EXPECT_TRUE(manager.test_device(device_identifier("output", "Headset")).value());
    host.list_fails = true;
    EXPECT_EQ(manager.find_device("output_1").error().message(),
        "Failed to enumerate devices: device list unavailable");
}

TEST(DeviceManager, SampleRateOfTheSelectedOrTheDefaultDevice)
{
    platform::PullAudioHost host;
    fill(host, { "Speakers", "Headset" }, "Headset"); // 45100, 46100
    DeviceManager manager(host);
    EXPECT_EQ(manager.device_sample_rate(std::nullopt), 46100u);
    EXPECT_EQ(manager.device_sample_rate(device_identifier("output", "Speakers")), 45100u);
    EXPECT_EQ(manager.device_sample_rate(device_identifier("output", "Gone")), 46100u);
    host.default_output_name.reset();
    EXPECT_EQ(manager.device_sample_rate(std::nullopt), std::nullopt);
}

TEST(DeviceCache, FillsOnFirstRequestAndRefreshesOnlyAFilledCache)
{
    platform::PullAudioHost host;
    fill(host, { "Speakers" }, "Speakers");
    DeviceCache cache { DeviceManager(host) };
    // A refresh before the first request caches nothing.
    ASSERT_TRUE(cache.refresh().is_ok());
    host.devices.push_back({ "Headset", 48000 });
    auto first = cache.get_output_devices();
    ASSERT_TRUE(first.is_ok());
    EXPECT_EQ(first->size(), 2u);
    host.devices.pop_back();
    EXPECT_EQ(cache.get_output_devices()->size(), 2u); // cached
    ASSERT_TRUE(cache.refresh().is_ok());
    EXPECT_EQ(cache.get_output_devices()->size(), 1u);
    host.list_fails = true;
    EXPECT_EQ(cache.refresh().error().message(), "Failed to enumerate output devices: device list unavailable");
    EXPECT_EQ(cache.get_output_devices()->size(), 1u);

    DeviceCache broken { DeviceManager(host) };
    auto empty = broken.get_output_devices();
    ASSERT_TRUE(empty.is_ok());
    EXPECT_TRUE(empty->empty());
}

TEST(DeviceCache, KnowsOnlyTheIdentifiersOfListedDevices)
{
    platform::PullAudioHost host;
    fill(host, { "Speakers", "Headset" }, "Speakers");
    DeviceCache cache { DeviceManager(host) };
    EXPECT_TRUE(cache.has_output_device(device_identifier("output", "Headset")));
    for (std::string id : { std::string("Headset"), std::string("output_default"), std::string("../../etc/passwd"),
             device_identifier("output", "Gone"), std::string(900'000, 'k') }) {
        SCOPED_TRACE(id.substr(0, 20));
        EXPECT_FALSE(cache.has_output_device(id));
    }
}

TEST(DeviceCache, FollowsDevicesTheHostSeesComeAndGo)
{
    platform::PullAudioHost host;
    fill(host, { "Speakers" }, "Speakers");
    DeviceCache cache { DeviceManager(host) };
    int told = 0;
    cache.follow_host([&] { ++told; });
    EXPECT_EQ(cache.take_host_change(), std::nullopt) << "nothing came or went";

    // Before the first request nothing is listed: that request lists afresh.
    host.devices.push_back({ "Headset", 48000 });
    host.announce_device_change();
    EXPECT_EQ(told, 1);
    EXPECT_EQ(cache.take_host_change(), std::nullopt);
    ASSERT_EQ(cache.get_output_devices()->size(), 2u);

    host.devices.push_back({ "Dock", 48000 });
    host.announce_device_change();
    auto grown = cache.take_host_change();
    ASSERT_TRUE(grown.has_value());
    EXPECT_EQ(grown->back(), (AudioDeviceInfo { device_identifier("output", "Dock"), "Dock", false }));
    EXPECT_EQ(cache.get_output_devices().value(), *grown);
    EXPECT_EQ(cache.take_host_change(), std::nullopt) << "taken once";

    // A change the lists do not show (an input, a server restart) gives nothing.
    host.devices.push_back({ "Microphone", 48000, false, true });
    host.announce_device_change();
    EXPECT_EQ(cache.take_host_change(), std::nullopt);

    // A failed listing keeps the old lists.
    host.devices.erase(host.devices.begin());
    host.list_fails = true;
    host.announce_device_change();
    EXPECT_EQ(cache.take_host_change(), std::nullopt);
    EXPECT_EQ(cache.get_output_devices()->size(), 3u);
    host.list_fails = false;
    host.announce_device_change();
    auto shrunk = cache.take_host_change();
    ASSERT_TRUE(shrunk.has_value());
    EXPECT_EQ(shrunk->size(), 2u);
    EXPECT_EQ(shrunk->front().name, "Headset");
    EXPECT_EQ(told, 5);
}
