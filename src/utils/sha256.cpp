#include "utils/sha256.h"

#include <openssl/evp.h>

#include <cstdlib>

namespace utils {

struct Sha256::Context { };

void Sha256::Free::operator()(Context* context) const
{
    EVP_MD_CTX_free(reinterpret_cast<EVP_MD_CTX*>(context));
}

Sha256::Sha256() : m_context(reinterpret_cast<Context*>(EVP_MD_CTX_new()))
{
    // Without a context or the digest there is nothing sensible to go on with.
    if (!m_context || EVP_DigestInit_ex(reinterpret_cast<EVP_MD_CTX*>(m_context.get()), EVP_sha256(), nullptr) != 1)
        std::abort();
}

void Sha256::update(std::string_view bytes)
{
    EVP_DigestUpdate(reinterpret_cast<EVP_MD_CTX*>(m_context.get()), bytes.data(), bytes.size());
}

std::array<unsigned char, 32> Sha256::finish()
{
    std::array<unsigned char, 32> digest {};
    unsigned int size = 0;
    EVP_DigestFinal_ex(reinterpret_cast<EVP_MD_CTX*>(m_context.get()), digest.data(), &size);
    return digest;
}

std::string Sha256::finish_hex()
{
    auto digest = finish();
    return hex_lower(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
}

std::string hex_lower(std::string_view bytes)
{
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char byte : bytes) {
        out.push_back(DIGITS[byte >> 4]);
        out.push_back(DIGITS[byte & 0x0f]);
    }
    return out;
}

std::string sha256_hex(std::string_view bytes)
{
    Sha256 digest;
    digest.update(bytes);
    return digest.finish_hex();
}

} // namespace utils
