// Our SHA-256 against the standard's examples and against OpenSSL (which
// only this test links), fed whole and in pieces across block boundaries.
#include "utils/sha256.h"

#include <gtest/gtest.h>

#include <openssl/sha.h>

#include <random>
#include <string>

namespace {

std::string hex(const std::array<std::uint8_t, 32>& hash)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (auto byte : hash) {
        out += digits[byte >> 4];
        out += digits[byte & 15];
    }
    return out;
}

std::string sha256(std::string_view bytes)
{
    utils::Sha256 digest;
    digest.update(bytes);
    return hex(digest.finish());
}

} // namespace

TEST(Sha256, GivesTheStandardsExamples)
{
    EXPECT_EQ(sha256(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(sha256("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
        "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(sha256(std::string(1000000, 'a')), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(Sha256, AgreesWithOpensslForEveryLengthAndSplit)
{
    std::mt19937 random(3);
    for (std::size_t length = 0; length < 300; ++length) {
        std::string bytes(length, '\0');
        for (auto& b : bytes)
            b = char(random());
        std::array<std::uint8_t, 32> expected {};
        SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), expected.data());
        std::size_t const split = length ? random() % length : 0;
        utils::Sha256 digest;
        digest.update(std::string_view(bytes).substr(0, split));
        digest.update(std::string_view(bytes).substr(split));
        ASSERT_EQ(hex(digest.finish()), hex(expected)) << "length " << length << ", split at " << split;
    }
}
