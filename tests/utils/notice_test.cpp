#include "utils/notice.h"

#include <gtest/gtest.h>

using namespace utils;

namespace {

std::vector<std::string> messages(const std::vector<Notice>& notices)
{
    std::vector<std::string> texts;
    for (auto& n : notices)
        texts.push_back(n.message);
    return texts;
}

} // namespace

TEST(Notice, QueueKeepsTheThreeNewestAndNumbersEveryPush)
{
    (void)take_notices();
    push_notice(NoticeKind::Error, "A");
    auto first = take_notices();
    ASSERT_EQ(first.size(), 1u);
    auto base = first[0].id;
    EXPECT_TRUE(take_notices().empty());

    push_notice(NoticeKind::Success, "B");
    push_notice_owned(NoticeKind::Error, "C", ShowFile { "/tmp/x" });
    push_notice(NoticeKind::Success, "");
    push_notice(NoticeKind::Success, "E", Undo {});
    auto taken = take_notices();
    EXPECT_EQ(messages(taken), (std::vector<std::string> { "C", "", "E" }));
    EXPECT_EQ(taken[0].id, base + 2);
    EXPECT_EQ(taken[2].id, base + 4);
    EXPECT_EQ(taken[0].kind, NoticeKind::Error);
    EXPECT_EQ(taken[0].action, NoticeAction(ShowFile { "/tmp/x" }));
    EXPECT_EQ(taken[2].action, NoticeAction(Undo {}));
    EXPECT_EQ(taken[1].action, std::nullopt);
    EXPECT_TRUE(take_notices().empty());
}

TEST(Notice, AWithdrawnNoticeIsDroppedWhileQueuedAndReportedOnceTaken)
{
    (void)take_notices();
    (void)take_withdrawn_notices();
    auto kept = push_notice(NoticeKind::Error, "kept");
    auto dropped = push_notice(NoticeKind::Error, "dropped");
    withdraw_notice(dropped);
    EXPECT_TRUE(take_withdrawn_notices().empty()) << "never shown: nothing to take back";
    auto taken = take_notices();
    ASSERT_EQ(messages(taken), std::vector<std::string> { "kept" });
    EXPECT_EQ(taken[0].id, kept);

    withdraw_notice(kept);
    withdraw_notice(kept + 1000); // never handed out
    withdraw_notice(0);
    EXPECT_EQ(take_withdrawn_notices(), std::vector<std::uint64_t> { kept });
    EXPECT_TRUE(take_withdrawn_notices().empty());
    EXPECT_TRUE(take_notices().empty());

    // Only the newest wait between two takes.
    for (std::size_t i = 0; i < MAX_WITHDRAWN + 5; ++i)
        withdraw_notice(kept);
    EXPECT_EQ(take_withdrawn_notices().size(), MAX_WITHDRAWN);
}
