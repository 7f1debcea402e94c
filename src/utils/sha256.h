#pragma once
// SHA-256 (OpenSSL EVP) fed piece by piece, and digests as lower-case hex.
// Plain values; any thread.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace utils {

class Sha256 {
public:
    Sha256();
    void update(std::string_view bytes);
    // The 32-byte digest; the object is spent afterwards.
    std::array<unsigned char, 32> finish();
    // finish() as 64 lower-case hex digits.
    std::string finish_hex();

private:
    struct Context;
    struct Free {
        void operator()(Context* context) const;
    };
    std::unique_ptr<Context, Free> m_context;
};

// Two lower-case hex digits per byte, high half first.
std::string hex_lower(std::string_view bytes);

std::string sha256_hex(std::string_view bytes);

} // namespace utils
