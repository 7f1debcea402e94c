#include "utils/result.h"

#include <gtest/gtest.h>

using utils::Error;
using utils::Result;

static Result<int> half(int n)
{
    if (n % 2)
        return Error("odd");
    return n / 2;
}

static Result<int> quarter(int n)
{
    int h = TRY(half(n));
    return TRY(half(h));
}

TEST(Result, TryPropagatesFirstError)
{
    EXPECT_EQ(quarter(8).value(), 2);
    auto r = quarter(6);
    ASSERT_TRUE(r.is_error());
    EXPECT_EQ(r.error().message(), "odd");
}

TEST(Result, FromErrnoNamesCall)
{
    EXPECT_EQ(Error::from_errno("rename", ENOENT).message(), "rename: No such file or directory");
}
