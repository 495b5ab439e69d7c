#include "base/sha256.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdlib>

namespace calvera::base {

namespace {

// The first `digits` hexadecimal digits of the digest, appended to `out`.
void append_hex(std::string& out, const unsigned char* digest, std::size_t digits)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    const std::size_t start = out.size();
    out.resize(start + digits);
    char* to = out.data() + start;
    for (std::size_t i = 0; i < digits; ++i)
        to[i] = kDigits[i % 2 == 0 ? digest[i / 2] >> 4 : digest[i / 2] & 0xf];
}

std::string hex(const unsigned char* digest, unsigned int length)
{
    std::string out;
    append_hex(out, digest, std::size_t{length} * 2);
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

void Sha256::finish_hex_prefix(std::string& out, std::size_t digits)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    restart_if_finished();
    must(EVP_DigestFinal_ex(m_state->ctx, digest, &length));
    m_state->finished = true;
    append_hex(out, digest, std::min(digits, std::size_t{length} * 2));
}

std::string sha256_hex(std::span<const std::uint8_t> bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    must(EVP_Digest(bytes.data(), bytes.size(), digest, &length, sha256_md(), nullptr));
    return hex(digest, length);
}

}
