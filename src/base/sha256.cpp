#include "base/sha256.h"

#include <openssl/evp.h>

#include <cstdlib>

namespace calvera::base {

namespace {

std::string hex(const unsigned char* digest, unsigned int length)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        out.push_back(kDigits[digest[i] >> 4]);
        out.push_back(kDigits[digest[i] & 0xf]);
    }
    return out;
}

// Fetched once: handing the library's built-in descriptor to every initialisation makes it look
// the algorithm up among its providers each time, which costs more than hashing a short text.
const EVP_MD* sha256_md()
{
    static const EVP_MD* const md = [] {
        const EVP_MD* fetched = EVP_MD_fetch(nullptr, "SHA256", nullptr);
        return fetched ? fetched : EVP_sha256();
    }();
    return md;
}

}

struct Sha256::State {
    EVP_MD_CTX* ctx = nullptr;
    // Set by finish_hex: the context starts over only when it is used again, since most digests
    // are finished once and then dropped.
    bool finished = false;
    ~State() { EVP_MD_CTX_free(ctx); }
};

// The library fails here only when it cannot allocate, which the program treats as it treats any
// other allocation failure.
static void must(int status)
{
    if (status != 1)
        std::abort();
}

Sha256::Sha256() : m_state(std::make_unique<State>())
{
    m_state->ctx = EVP_MD_CTX_new();
    if (!m_state->ctx)
        std::abort();
    must(EVP_DigestInit_ex(m_state->ctx, sha256_md(), nullptr));
}

Sha256::~Sha256() = default;
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;

void Sha256::update(std::span<const std::uint8_t> bytes) { update(bytes.data(), bytes.size()); }

void Sha256::restart_if_finished()
{
    if (m_state->finished) {
        must(EVP_DigestInit_ex(m_state->ctx, sha256_md(), nullptr));
        m_state->finished = false;
    }
}

void Sha256::update(const void* data, std::size_t size)
{
    if (size == 0)
        return;
    restart_if_finished();
    must(EVP_DigestUpdate(m_state->ctx, data, size));
}

std::string Sha256::finish_hex()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    restart_if_finished();
    must(EVP_DigestFinal_ex(m_state->ctx, digest, &length));
    m_state->finished = true;
    return hex(digest, length);
}

std::string sha256_hex(std::span<const std::uint8_t> bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    must(EVP_Digest(bytes.data(), bytes.size(), digest, &length, sha256_md(), nullptr));
    return hex(digest, length);
}

}
