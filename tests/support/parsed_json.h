#pragma once
// JSON text for a test's fixture: a parse failure fails the test and gives null.

#include "utils/json/json.h"

#include <gtest/gtest.h>

#include <string_view>

namespace test {

inline utils::json::Value parsed(std::string_view text)
{
    auto v = utils::json::parse(text);
    EXPECT_TRUE(v.is_ok()) << text << ": " << (v.is_ok() ? "" : v.error().message());
    return v.is_ok() ? v.release_value() : utils::json::Value();
}

} // namespace test
