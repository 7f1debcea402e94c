#include "libs/shell/single_instance.h"
#include "platform/single_instance_lock.h"
#include "utils/siphash.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <random>
#include <thread>

namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> counting_bytes(std::size_t n)
{
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = std::uint8_t(i);
    return bytes;
}

constexpr std::uint64_t REFERENCE_K0 = 0x0706050403020100ULL;
constexpr std::uint64_t REFERENCE_K1 = 0x0f0e0d0c0b0a0908ULL;

// A private runtime folder for the test, set as XDG_RUNTIME_DIR.
class RuntimeDir : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const char* old = std::getenv("XDG_RUNTIME_DIR"))
            m_old = old;
        std::random_device random;
        m_dir = fs::temp_directory_path() / ("cw-run-" + std::to_string(random()));
        fs::create_directories(m_dir);
        ::chmod(m_dir.c_str(), 0700);
        ::setenv("XDG_RUNTIME_DIR", m_dir.c_str(), 1);
    }
    void TearDown() override
    {
        if (m_old)
            ::setenv("XDG_RUNTIME_DIR", m_old->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
        fs::remove_all(m_dir);
    }

    fs::path m_dir;
    std::optional<std::string> m_old;
};

} // namespace

TEST(SipHash, ReferenceVectors)
{
    // From the SipHash paper (2-4, key 00..0f, message 00..0e) and its
    // reference vectors for the empty message.
    EXPECT_EQ(utils::siphash24(counting_bytes(15), REFERENCE_K0, REFERENCE_K1), 0xa129ca6149be45e5ULL);
    EXPECT_EQ(utils::siphash24(counting_bytes(0), REFERENCE_K0, REFERENCE_K1), 0x726fdb47dd0e0e31ULL);
    EXPECT_EQ(utils::siphash24(counting_bytes(8), REFERENCE_K0, REFERENCE_K1), 0x93f5f5799a932462ULL);
    // The 1-3 variant's published vectors for the same key.
    EXPECT_EQ(utils::siphash13(counting_bytes(0), REFERENCE_K0, REFERENCE_K1), 0xabac0158050fc4dcULL);
    EXPECT_EQ(utils::siphash13(counting_bytes(1), REFERENCE_K0, REFERENCE_K1), 0xc9f49bf37d57ca93ULL);
}

TEST(SingleInstance, NameSuffix)
{
    using libs::shell::name_suffix_for;
    // Linux file names are case-sensitive: two folders that differ only in
    // letter case hold two copies. The path's bytes count exactly.
    struct Case {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        { "/opt/Clackwave/clackwave", "/opt/Clackwave/clackwave", true },
        { "/opt/Clackwave/clackwave", "/opt/clackwave/clackwave", false },
        { "/opt/clackwave/clackwave", "/OPT/CLACKWAVE/CLACKWAVE", false },
        { "/home/ÉLODIE/cw", "/home/élodie/cw", false },
        { "/opt/clackwave/clackwave", "/opt/clackwave2/clackwave", false },
        // Bytes that are not UTF-8 are not replaced: each stays itself.
        { "/a\xff", "/a\xef\xbf\xbd", false },
        { "/a\xff", "/a\xfe", false },
        { "/a\xff", "/a\xff", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(name_suffix_for(c.a) == name_suffix_for(c.b), c.same);
    }

    // The digest is written without leading zeros.
    auto suffix = name_suffix_for("/opt/Clackwave/clackwave");
    EXPECT_FALSE(suffix.empty());
    EXPECT_NE(suffix.front(), '0');
    EXPECT_EQ(suffix.find_first_not_of("0123456789abcdef"), std::string::npos);

    std::vector<std::uint8_t> expected_input = { '/', 'A', 0xFF };
    EXPECT_EQ(name_suffix_for("/A"), fmt::format("{:x}", utils::siphash13(expected_input)));
    EXPECT_EQ(libs::shell::instance_name_suffix(), libs::shell::instance_name_suffix());
}

TEST_F(RuntimeDir, NoPrivateFolderMeansUnguarded)
{
    // Files where both the runtime folder and its fall-back should be.
    std::ofstream(m_dir / "clackwave") << "x";
    fs::create_directories(m_dir / "cache");
    std::ofstream(m_dir / "cache" / "Clackwave") << "x";
    const char* old_cache = std::getenv("XDG_CACHE_HOME");
    std::optional<std::string> saved = old_cache ? std::optional<std::string>(old_cache) : std::nullopt;
    ::setenv("XDG_CACHE_HOME", (m_dir / "cache").c_str(), 1);

    EXPECT_TRUE(platform::runtime_dir().is_error());
    EXPECT_EQ(platform::try_lock("Test-Lock").state, platform::LockState::Unavailable);
    auto guard = libs::shell::acquire_single_instance();
    EXPECT_TRUE(guard.is_first);
    EXPECT_FALSE(guard.lock.has_value());
    EXPECT_TRUE(platform::WakeupListener::listen("Test-Wake").is_error());
    EXPECT_FALSE(platform::signal("Test-Wake"));

    if (saved)
        ::setenv("XDG_CACHE_HOME", saved->c_str(), 1);
    else
        ::unsetenv("XDG_CACHE_HOME");
}

TEST_F(RuntimeDir, SecondLockIsRefusedUntilTheFirstGoes)
{
    auto first = platform::try_lock("Test-Lock");
    ASSERT_EQ(first.state, platform::LockState::Acquired);
    EXPECT_EQ(platform::try_lock("Test-Lock").state, platform::LockState::HeldElsewhere);
    EXPECT_EQ(platform::try_lock("Other-Lock").state, platform::LockState::Acquired);
    first.lock.reset();
    EXPECT_EQ(platform::try_lock("Test-Lock").state, platform::LockState::Acquired);
}

TEST_F(RuntimeDir, AcquireSingleInstance)
{
    auto first = libs::shell::acquire_single_instance();
    EXPECT_TRUE(first.is_first);
    EXPECT_TRUE(first.lock.has_value());
    auto second = libs::shell::acquire_single_instance();
    EXPECT_FALSE(second.is_first);
    EXPECT_FALSE(second.lock.has_value());
}

TEST_F(RuntimeDir, WakeUpReachesTheListenerAndPiledUpSignalsCountOnce)
{
    EXPECT_FALSE(platform::signal("Test-Wake")); // nobody listens yet

    auto listener = platform::WakeupListener::listen("Test-Wake");
    ASSERT_TRUE(listener.is_ok()) << listener.error().message();
    ASSERT_TRUE(platform::signal("Test-Wake"));
    ASSERT_TRUE(platform::signal("Test-Wake"));
    ASSERT_TRUE(platform::signal("Test-Wake"));
    ASSERT_TRUE(listener.value().wait().is_ok());

    // The three signals were one wake-up: the next wait blocks until a new one.
    auto waited = std::async(std::launch::async, [&] { return listener.value().wait().is_ok(); });
    EXPECT_EQ(waited.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    ASSERT_TRUE(platform::signal("Test-Wake"));
    EXPECT_TRUE(waited.get());
}

TEST_F(RuntimeDir, WakeUpsCarryTheirMessagesInOrderAndWhole)
{
    auto listener = platform::WakeupListener::listen("Test-Wake");
    ASSERT_TRUE(listener.is_ok()) << listener.error().message();
    std::string const longest(platform::MAX_MESSAGE, 'l');
    ASSERT_TRUE(platform::signal("Test-Wake", "clackwave://install/first"));
    ASSERT_TRUE(platform::signal("Test-Wake")); // a bare wake-up carries nothing
    ASSERT_TRUE(platform::signal("Test-Wake", "/home/u/Night Sky.kxtheme"));
    ASSERT_TRUE(platform::signal("Test-Wake", longest));
    // What cannot be sent whole is not sent at all.
    EXPECT_FALSE(platform::signal("Test-Wake", longest + "l"));
    EXPECT_FALSE(platform::signal("Test-Wake", std::string("a\0b", 3)));
    auto messages = listener.value().wait();
    ASSERT_TRUE(messages.is_ok()) << messages.error().message();
    EXPECT_EQ(messages.value(),
        (std::vector<std::string> { "clackwave://install/first", "/home/u/Night Sky.kxtheme", longest }));
}

TEST_F(RuntimeDir, ManyWakeUpsAtOnceEachDeliverTheirMessageOnce)
{
    auto listener = platform::WakeupListener::listen("Test-Wake");
    ASSERT_TRUE(listener.is_ok()) << listener.error().message();
    constexpr int SENDERS = 64;
    std::vector<std::thread> senders;
    std::atomic<int> sent { 0 };
    for (int n = 0; n < SENDERS; ++n)
        senders.emplace_back(
            [n, &sent] { sent += platform::signal("Test-Wake", "link-" + std::to_string(n)) ? 1 : 0; });
    std::vector<std::string> received;
    while (received.size() < std::size_t(SENDERS)) {
        auto messages = listener.value().wait();
        ASSERT_TRUE(messages.is_ok());
        received.insert(received.end(), messages.value().begin(), messages.value().end());
    }
    for (auto& sender : senders)
        sender.join();
    EXPECT_EQ(sent.load(), SENDERS);
    std::sort(received.begin(), received.end());
    std::vector<std::string> expected;
    for (int n = 0; n < SENDERS; ++n)
        expected.push_back("link-" + std::to_string(n));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(received, expected);
}

TEST_F(RuntimeDir, AMessageThatBreaksOffIsDropped)
{
    auto listener = platform::WakeupListener::listen("Test-Wake");
    ASSERT_TRUE(listener.is_ok()) << listener.error().message();
    // A sender that goes before its message ends.
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::string path = (m_dir / "clackwave" / "Test-Wake.sock").string();
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
    ASSERT_EQ(::write(fd, "clackwave://inst", 16), 16);
    ::close(fd);
    ASSERT_TRUE(platform::signal("Test-Wake", "whole"));
    auto messages = listener.value().wait();
    ASSERT_TRUE(messages.is_ok());
    EXPECT_EQ(messages.value(), std::vector<std::string> { "whole" });
}

TEST_F(RuntimeDir, StaleSocketFileIsReplaced)
{
    fs::create_directories(m_dir / "clackwave");
    ::chmod((m_dir / "clackwave").c_str(), 0700);
    std::ofstream(m_dir / "clackwave" / "Test-Wake.sock") << "stale";
    EXPECT_FALSE(platform::signal("Test-Wake"));
    auto listener = platform::WakeupListener::listen("Test-Wake");
    ASSERT_TRUE(listener.is_ok()) << listener.error().message();
    EXPECT_TRUE(platform::signal("Test-Wake"));
    EXPECT_TRUE(listener.value().wait().is_ok());
}
