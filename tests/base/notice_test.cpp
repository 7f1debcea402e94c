#include "utils/notice.h"

#include <gtest/gtest.h>

using namespace utils::notice;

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
