#pragma once
// SHA-256 (FIPS 180-4), fed in pieces. Our own, so that hashing a file maps
// no crypto library into the process. Pure; one object per thread.
//
//     utils::Sha256 digest;
//     digest.update(bytes);          // as often as needed
//     auto hash = digest.finish();   // 32 bytes; the object is spent

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace utils {

class Sha256 {
public:
    void update(std::string_view bytes);
    std::array<std::uint8_t, 32> finish();

private:
    void compress(const std::uint8_t* block);

    std::array<std::uint32_t, 8> m_state { 0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c,
        0x1f83d9ab, 0x5be0cd19 };
    std::array<std::uint8_t, 64> m_block {};
    std::size_t m_filled = 0;
    std::uint64_t m_length = 0; // bytes
};

// Two lower-case hex digits per byte, high half first.
std::string hex_lower(std::string_view bytes);
std::string hex_lower(const std::array<std::uint8_t, 32>& digest);
// The SHA-256 of the bytes as 64 lower-case hex digits.
std::string sha256_hex(std::string_view bytes);

} // namespace utils
