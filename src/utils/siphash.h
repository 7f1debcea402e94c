#pragma once
// SipHash with a chosen number of compression and finalisation rounds.
// The single-instance names use SipHash-1-3 with both keys zero, so a running
// copy and a new launch derive the same names. Pure, any thread.

#include <cstdint>
#include <span>

namespace utils {

std::uint64_t hash(std::span<const std::uint8_t> data, std::uint64_t k0, std::uint64_t k1, int compression_rounds,
    int finalisation_rounds);

inline std::uint64_t siphash13(std::span<const std::uint8_t> data, std::uint64_t k0 = 0, std::uint64_t k1 = 0)
{
    return hash(data, k0, k1, 1, 3);
}

inline std::uint64_t siphash24(std::span<const std::uint8_t> data, std::uint64_t k0 = 0, std::uint64_t k1 = 0)
{
    return hash(data, k0, k1, 2, 4);
}

} // namespace utils
