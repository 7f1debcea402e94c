#include "bridge/bridge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>

namespace {

TEST(BridgeCommands, VolumesAreFiniteAndInRange)
{
    struct Case {
        double volume;
        double max;
        std::string error; // empty: taken
    } cases[] = {
        { 0.0, 2.0, "" },
        { 2.0, 2.0, "" },
        { 0.35, 1.0, "" },
        { 100.0, 100.0, "" },
        { 2.0001, 2.0, "The volume must be between 0 and 2." },
        { -0.01, 1.0, "The volume must be between 0 and 1." },
        { 101.0, 100.0, "The volume must be between 0 and 100." },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.volume);
        auto checked = bridge::checked_volume(utils::json::Value::from_f64(c.volume), c.max);
        if (c.error.empty()) {
            ASSERT_TRUE(checked.is_ok()) << checked.error().message();
            EXPECT_FLOAT_EQ(checked.value(), static_cast<float>(c.volume));
        } else {
            ASSERT_TRUE(checked.is_error());
            EXPECT_EQ(checked.error().message(), c.error);
        }
    }
}

TEST(BridgeCommands, ARefusalQuotesAShortCutPrefix)
{
    struct Case {
        std::string input;
        std::string quoted;
    } cases[] = {
        { "keyboard/eg-oreo", "\"keyboard/eg-oreo\"" },
        { "", "\"\"" },
        { std::string(40, 'k'), "\"" + std::string(40, 'k') + "\"" },
        { std::string(900'000, 'k'), "\"" + std::string(40, 'k') + "…\"" },
        { "a\nb\tc\x7f", "\"abc\"" },
        // Cut between characters, never inside one.
        { std::string(39, 'k') + "é" + "rest", "\"" + std::string(39, 'k') + "é…\"" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.input.substr(0, 50));
        EXPECT_EQ(bridge::quoted_input(c.input), c.quoted);
    }
}

// JSON has no NaN or infinity; a number too large for a double is the one way to send one.
TEST(BridgeCommands, AnOverflowingVolumeIsRefused)
{
    auto decoded = bridge::decode("app://main/",
        R"({"id":1,"method":"sound.saveVolume","params":{"kind":"keyboard","volume":1e999}})");
    if (auto* refused = std::get_if<bridge::Refusal>(&decoded)) {
        // Refused already at reading: also fine, nothing reaches the engine.
        EXPECT_FALSE(refused->error.empty());
        return;
    }
    auto& call = std::get<bridge::Decoded>(decoded);
    auto checked = bridge::checked_volume(*call.params.find("volume"), 2.0);
    ASSERT_TRUE(checked.is_error());
    EXPECT_EQ(checked.error().message(), "The volume must be a finite number.");
}

TEST(BridgeDecode, TakesATextOrNullWhereTheFieldIsOptional)
{
    struct Case {
        const char* params;
        std::string error;
    } cases[] = {
        { R"({"id":null})", "" },
        { R"({"id":"alsa:hw0"})", "" },
        { R"({"id":3})", "The field \"id\" of devices.select must be a text or null." },
        { R"({})", "The command devices.select needs the field \"id\"." },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.params);
        auto decoded = bridge::decode("app://main/",
            std::string(R"({"id":1,"method":"devices.select","params":)") + c.params + "}");
        auto* refused = std::get_if<bridge::Refusal>(&decoded);
        EXPECT_EQ(refused ? refused->error : "", c.error);
    }
}

} // namespace

namespace {

// Runs jobs and posted tasks in place, in order.
struct InlineApp {
    void run_job(std::function<void()> job) { job(); }
    void post(std::function<void()> task) { task(); }
};

TEST(BridgeCommands, AJobAnswersWithItsResultOrItsStopSentence)
{
    InlineApp app;
    std::vector<std::string> answers;
    auto done = [&](utils::Result<utils::json::Value> r) {
        answers.push_back(r.is_error() ? "error: " + r.error().message() : r.value().as_string());
    };
    auto finish = [](utils::Result<int> n) -> utils::Result<utils::json::Value> {
        if (n.is_error())
            return n.release_error();
        return utils::json::Value(std::to_string(n.value()));
    };
    bridge::answer_after_job<int>(
        app, done, [] { return utils::Result<int>(7); }, finish);
    bridge::answer_after_job<int>(
        app, done, [] { return utils::Result<int>(utils::Error("No.")); }, finish);
    bridge::answer_after_job<int>(
        app, done, []() -> utils::Result<int> { throw std::runtime_error("disk gone"); }, finish,
        "Opening stopped unexpectedly.");
    EXPECT_EQ(answers, (std::vector<std::string> { "7", "error: No.", "error: Opening stopped unexpectedly." }));
}

} // namespace
// A job that throws still answers, with its command's own sentence.
TEST(BridgeCommands, AThrowingJobBecomesItsSentence)
{
    auto thrown = [](auto&& what) {
        try {
            throw what;
        } catch (...) {
            return std::current_exception();
        }
    };
    EXPECT_EQ(bridge::failed_job_text("Could not add the sound: {}", thrown(std::runtime_error("disk on fire"))),
        "Could not add the sound: disk on fire");
    EXPECT_EQ(bridge::failed_job_text("Could not add the sound: {}", thrown(42)),
        "Could not add the sound: unknown error");
    EXPECT_EQ(bridge::failed_job_text("Opening stopped unexpectedly.", thrown(std::bad_alloc())),
        "Opening stopped unexpectedly.");
}
