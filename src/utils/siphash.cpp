#include "utils/siphash.h"

namespace utils {

namespace {

constexpr std::uint64_t rotl(std::uint64_t x, int b)
{
    return (x << b) | (x >> (64 - b));
}

struct State {
    std::uint64_t v0, v1, v2, v3;

    void round()
    {
        v0 += v1;
        v1 = rotl(v1, 13);
        v1 ^= v0;
        v0 = rotl(v0, 32);
        v2 += v3;
        v3 = rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = rotl(v1, 17);
        v1 ^= v2;
        v2 = rotl(v2, 32);
    }

    void compress(std::uint64_t m, int rounds)
    {
        v3 ^= m;
        for (int i = 0; i < rounds; ++i)
            round();
        v0 ^= m;
    }
};

std::uint64_t load_le(const std::uint8_t* p, std::size_t n)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < n; ++i)
        value |= std::uint64_t(p[i]) << (8 * i);
    return value;
}

} // namespace

std::uint64_t hash(std::span<const std::uint8_t> data, std::uint64_t k0, std::uint64_t k1, int compression_rounds,
    int finalisation_rounds)
{
    State s { k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL, k0 ^ 0x6c7967656e657261ULL,
        k1 ^ 0x7465646279746573ULL };
    std::size_t full = data.size() / 8 * 8;
    for (std::size_t i = 0; i < full; i += 8)
        s.compress(load_le(data.data() + i, 8), compression_rounds);
    std::uint64_t last = load_le(data.data() + full, data.size() - full) | (std::uint64_t(data.size() & 0xFF) << 56);
    s.compress(last, compression_rounds);
    s.v2 ^= 0xFF;
    for (int i = 0; i < finalisation_rounds; ++i)
        s.round();
    return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

} // namespace utils
