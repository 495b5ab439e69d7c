/*
 * Holds the cryptography for password-protected documents: hashes, HMACs, AES in CBC mode, keys
 * derived from a password, and the reading of key parameters from XML. read_key_params checks the
 * algorithm names and sizes and collects the salt; agile_password_hash turns salt and password
 * into a hash, and derive_agile_key and derive_agile_iv cut or fill hashes to the lengths AES
 * takes. Input that doesn't fit comes back as an error Result or an empty optional, while a
 * failing OpenSSL call throws std::bad_alloc. Secrets travel in SecretBytes, which overwrites its
 * memory before giving it up.
 */
#include "docx/package/crypto.h"

#include "base/assert.h"
#include "base/base64.h"
#include "base/number_text.h"
#include "base/try.h"
#include "base/utf8.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/params.h>

#include <sys/random.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>
#include <string>

namespace calvera::docx {

namespace {

DocxError crypt_error(std::string text) { return DocxError::encrypted(std::move(text)); }

const EVP_MD* digest_of(HashKind kind)
{
    switch (kind) {
    case HashKind::Sha1: return EVP_sha1();
    case HashKind::Sha256: return EVP_sha256();
    case HashKind::Sha384: return EVP_sha384();
    case HashKind::Sha512: return EVP_sha512();
    }
    // Reached only by a value outside the enumeration; it keeps the function from ending without a
    // return.
    return EVP_sha1();
}

struct MdCtxFree {
    void operator()(EVP_MD_CTX* ctx) const noexcept { EVP_MD_CTX_free(ctx); }
};
struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const noexcept { EVP_CIPHER_CTX_free(ctx); }
};
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

// Allocation failure inside OpenSSL is the only way these calls fail with valid arguments, and
// allocation failure is a crash everywhere else in the program too.
void check(int ok)
{
    if (ok != 1)
        throw std::bad_alloc();
}

// The key's length alone picks the AES variant. A 20-byte key, for example, is refused with a
// message naming 160 bits.
[[nodiscard]] Result<const EVP_CIPHER*> new_aes_cipher(std::span<const std::uint8_t> key)
{
    switch (key.size()) {
    case 16: return EVP_aes_128_cbc();
    case 24: return EVP_aes_192_cbc();
    case 32: return EVP_aes_256_cbc();
    default: break;
    }
    return tl::make_unexpected(crypt_error("unsupported AES key length " + std::to_string(key.size() * 8) + " bits"));
}

// `out` has room for data.size() more bytes.
[[nodiscard]] Result<void> aes_cbc_into(bool encrypt, std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                          std::span<const std::uint8_t> data, std::uint8_t* out)
{
    const EVP_CIPHER* cipher = TRY(new_aes_cipher(key));
    const auto bad_length = [] { return tl::make_unexpected(crypt_error("encrypted data isn't a whole number of blocks")); };
    const auto bad_iv = [] { return tl::make_unexpected(crypt_error("bad initialization vector")); };
    // The two branches make the same checks in a different order, which shows only when both the
    // IV and the length are bad: encryption then reports the IV, decryption the data.
    if (encrypt) {
        if (iv.size() != 16)
            return bad_iv();
        if (data.size() % 16 != 0)
            return bad_length();
    } else {
        if (data.size() % 16 != 0)
            return bad_length();
        if (iv.size() != 16)
            return bad_iv();
    }
    // Empty data succeeds without touching OpenSSL, but only after the key, the IV and the length
    // have been checked.
    if (data.empty())
        return {};
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx)
        throw std::bad_alloc();
    check(EVP_CipherInit_ex(ctx.get(), cipher, nullptr, key.data(), iv.data(), encrypt ? 1 : 0));
    // Without this, encryption would add a padding block past the room `out` has, and decryption
    // would take the last block for padding and try to check it. Turned off, the output is exactly
    // as long as the input.
    check(EVP_CIPHER_CTX_set_padding(ctx.get(), 0));
    std::size_t done = 0;
    // EVP counts in int; a package segment is far below the step, a whole package need not be.
    constexpr std::size_t kStep = std::size_t{1} << 30;
    // The step, 2^30, is a multiple of 16 and fits in an int. Each round therefore hands over
    // whole blocks and gets the same number of bytes back, so `done` serves as the position in
    // both input and output.
    while (done < data.size()) {
        const std::size_t n = std::min(kStep, data.size() - done);
        int written = 0;
        check(EVP_CipherUpdate(ctx.get(), out + done, &written, data.data() + done, static_cast<int>(n)));
        done += static_cast<std::size_t>(written);
    }
    int tail = 0;
    check(EVP_CipherFinal_ex(ctx.get(), out + done, &tail));
    return {};
}

[[nodiscard]] Result<SecretBytes> aes_cbc(bool encrypt, std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                            std::span<const std::uint8_t> data)
{
    // Sized before the call, since aes_cbc_into writes through a bare pointer and can't grow the
    // buffer.
    SecretBytes out(data.size());
    TRY(aes_cbc_into(encrypt, key, iv, data, out.data()));
    return out;
}

// Makes `bytes` exactly `size` long, cutting the end off or filling up with 0x36 bytes. A 20-byte
// SHA-1 hash asked for 32 bytes keeps its 20 and gets 12 fill bytes; a 64-byte SHA-512 hash keeps
// its first 32.
void fit_to(SecretBytes& bytes, std::size_t size)
{
    if (bytes.size() > size) {
        bytes.truncate(size);
        return;
    }
    const std::size_t missing = size - bytes.size();
    if (missing == 0)
        return;
    bytes.reserve(size);
    const std::vector<std::uint8_t> fill(missing, 0x36);
    bytes.append(fill);
}

// A missing attribute reads as empty text, so a check against the supported names refuses it just
// as it refuses an unknown name.
std::string_view attr_text(const XmlNode& element, std::string_view name)
{
    return element.attr(name).value_or(std::string_view());
}

}

void wipe_bytes(void* data, std::size_t size)
{
    // OPENSSL_cleanse is used because a compiler may drop a plain memset on memory that is about
    // to be freed.
    if (data && size > 0)
        OPENSSL_cleanse(data, size);
}

// The old bytes are wiped first, because moving into the vector would free its buffer with the
// contents still in it. The self check matters for the same reason: release would destroy the very
// bytes being assigned. The source is left empty.
SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept
{
    if (this != &other) {
        release();
        m_bytes = std::move(other.m_bytes);
        other.m_bytes.clear();
    }
    return *this;
}

void SecretBytes::release()
{
    // The spare tail may hold what an earlier truncate cut off or a reader wrote past size().
    wipe_bytes(m_bytes.data() + m_bytes.size(), m_bytes.capacity() - m_bytes.size());
    wipe_bytes(m_bytes.data(), m_bytes.size());
    // Swapping with an empty temporary gives the buffer back; clear would keep it allocated. This
    // has to come after both wipes.
    std::vector<std::uint8_t>().swap(m_bytes);
}

// Grows by hand, because a vector that reallocates frees its old buffer unwiped. The bytes are
// copied to the new buffer, the old one is wiped by release, and only then does the new one take
// its place. A smaller capacity is ignored.
void SecretBytes::reserve(std::size_t capacity)
{
    if (capacity <= m_bytes.capacity())
        return;
    std::vector<std::uint8_t> grown;
    grown.reserve(capacity);
    grown.assign(m_bytes.begin(), m_bytes.end());
    release();
    m_bytes = std::move(grown);
}

// `bytes` must not point into this object, since growing wipes and frees the old buffer before the
// insert reads from it.
void SecretBytes::append(std::span<const std::uint8_t> bytes)
{
    // Makes room first so that the insert never reallocates. With 10 bytes held, a capacity of 16
    // and 8 more to add, only 6 fit, so the capacity becomes the larger of 18 and 32. Doubling
    // keeps repeated appends cheap.
    if (bytes.size() > m_bytes.capacity() - m_bytes.size())
        reserve(std::max(m_bytes.size() + bytes.size(), m_bytes.capacity() * 2));
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
}

// Adds `count` zeroed bytes and returns the first of them for the caller to fill. The room must
// have been reserved before: a resize beyond the capacity would reallocate and leave an unwiped
// copy behind.
std::uint8_t* SecretBytes::extend(std::size_t count)
{
    CALVERA_ASSERT(m_bytes.capacity() - m_bytes.size() >= count);
    const std::size_t at = m_bytes.size();
    m_bytes.resize(at + count);
    return m_bytes.data() + at;
}

// Only ever shortens; a size at or above the present one changes nothing. The part cut off is
// wiped before the vector forgets it, and the capacity stays.
void SecretBytes::truncate(std::size_t size)
{
    if (size >= m_bytes.size())
        return;
    wipe_bytes(m_bytes.data() + size, m_bytes.size() - size);
    m_bytes.resize(size);
}

// The time taken doesn't depend on where the contents differ. The lengths are compared openly, so
// a difference in length does return early.
bool equal_in_constant_time(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b)
{
    if (a.size() != b.size())
        return false;
    if (a.empty())
        return true;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// Dashes and case are ignored, so "SHA-256", "sha256" and "SHA256" all name the same hash.
std::optional<HashKind> hash_kind_from_name(std::string_view text)
{
    std::string name;
    for (char c : text)
        if (c != '-')
            name += base::ascii_upper(c);
    if (name == "SHA1")
        return HashKind::Sha1;
    if (name == "SHA256")
        return HashKind::Sha256;
    if (name == "SHA384")
        return HashKind::Sha384;
    if (name == "SHA512")
        return HashKind::Sha512;
    return std::nullopt;
}

// The parts are hashed in order as one message, as if joined end to end, which spares the caller a
// joined copy of secret data. Where one part ends and the next begins has no effect on the result.
SecretBytes hash_parts(HashKind kind, std::initializer_list<std::span<const std::uint8_t>> parts)
{
    MdCtx ctx(EVP_MD_CTX_new());
    if (!ctx)
        throw std::bad_alloc();
    check(EVP_DigestInit_ex(ctx.get(), digest_of(kind), nullptr));
    for (const auto& part : parts)
        check(EVP_DigestUpdate(ctx.get(), part.data(), part.size()));
    SecretBytes out(hash_size(kind));
    unsigned int length = 0;
    check(EVP_DigestFinal_ex(ctx.get(), out.data(), &length));
    return out;
}

SecretBytes hmac_bytes(HashKind kind, std::span<const std::uint8_t> key, std::span<const std::uint8_t> data)
{
    SecretBytes out(hash_size(kind));
    unsigned int length = 0;
    // An empty span may carry a null pointer. The address of this byte is passed in its place, and
    // the zero length keeps it from being read.
    static const std::uint8_t kNoKey = 0;
    if (!HMAC(digest_of(kind), key.empty() ? &kNoKey : key.data(), static_cast<int>(key.size()),
              data.empty() ? &kNoKey : data.data(), data.size(), out.data(), &length))
        throw std::bad_alloc();
    return out;
}

// Members are destroyed in reverse order, so the context is freed before the algorithm it was made
// from.
struct HmacStream::State {
    struct MacFree {
        void operator()(EVP_MAC* mac) const noexcept { EVP_MAC_free(mac); }
    };
    struct MacCtxFree {
        void operator()(EVP_MAC_CTX* ctx) const noexcept { EVP_MAC_CTX_free(ctx); }
    };
    std::unique_ptr<EVP_MAC, MacFree> mac;
    std::unique_ptr<EVP_MAC_CTX, MacCtxFree> ctx;
    std::size_t size = 0;
};

HmacStream::HmacStream(HashKind kind, std::span<const std::uint8_t> key) : m_state(std::make_unique<State>())
{
    m_state->mac.reset(EVP_MAC_fetch(nullptr, "HMAC", nullptr));
    if (!m_state->mac)
        throw std::bad_alloc();
    m_state->ctx.reset(EVP_MAC_CTX_new(m_state->mac.get()));
    if (!m_state->ctx)
        throw std::bad_alloc();
    m_state->size = hash_size(kind);
    // The parameter takes a pointer to non-const characters, so the name is copied. At most 15
    // characters are copied into a zeroed array of 16, which leaves the terminator in place; the 0
    // passed as length makes OpenSSL measure the string itself.
    char digest[16] = {};
    const char* name = EVP_MD_get0_name(digest_of(kind));
    std::strncpy(digest, name, sizeof digest - 1);
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string("digest", digest, 0), OSSL_PARAM_construct_end()};
    // EVP_MAC_init takes a null key to mean that no new key is given, so an empty key is passed as
    // a valid address with length zero.
    static const std::uint8_t kNoKey = 0;
    check(EVP_MAC_init(m_state->ctx.get(), key.empty() ? &kNoKey : key.data(), key.size(), params));
}

// Defaulted here rather than in the class because State has to be complete where the pointer to it
// is destroyed. A moved-from stream has no state left and may only be assigned to or destroyed.
HmacStream::HmacStream(HmacStream&&) noexcept = default;
HmacStream& HmacStream::operator=(HmacStream&&) noexcept = default;
HmacStream::~HmacStream() = default;

void HmacStream::update(std::span<const std::uint8_t> data)
{
    if (!data.empty())
        check(EVP_MAC_update(m_state->ctx.get(), data.data(), data.size()));
}

// Ends the message. The context isn't set up again afterwards, so each stream yields one code and
// update must not follow.
SecretBytes HmacStream::finish()
{
    SecretBytes out(m_state->size);
    std::size_t length = 0;
    check(EVP_MAC_final(m_state->ctx.get(), out.data(), &length, out.size()));
    return out;
}

[[nodiscard]] Result<SecretBytes> aes_cbc_decrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                                    std::span<const std::uint8_t> data)
{
    return aes_cbc(false, key, iv, data);
}

[[nodiscard]] Result<SecretBytes> aes_cbc_encrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                                    std::span<const std::uint8_t> data)
{
    return aes_cbc(true, key, iv, data);
}

// The direction is kept beside the context because every run starts the cipher again and must pass
// the same one.
struct AesCbcSegments::State {
    CipherCtx ctx;
    bool encrypt = false;
};

AesCbcSegments::AesCbcSegments(std::unique_ptr<State> state) : m_state(std::move(state)) {}
AesCbcSegments::AesCbcSegments(AesCbcSegments&&) noexcept = default;
AesCbcSegments& AesCbcSegments::operator=(AesCbcSegments&&) noexcept = default;
AesCbcSegments::~AesCbcSegments() = default;

// Sets up the cipher and the key once, with no IV yet. Many segments under one key then share that
// work, and each run supplies its own IV.
Result<AesCbcSegments> AesCbcSegments::create(Direction direction, std::span<const std::uint8_t> key)
{
    const EVP_CIPHER* cipher = TRY(new_aes_cipher(key));
    auto state = std::make_unique<State>();
    state->encrypt = direction == Direction::Encrypt;
    state->ctx.reset(EVP_CIPHER_CTX_new());
    if (!state->ctx)
        throw std::bad_alloc();
    check(EVP_CipherInit_ex(state->ctx.get(), cipher, nullptr, key.data(), nullptr, state->encrypt ? 1 : 0));
    return AesCbcSegments(std::move(state));
}

// Handles one segment as a CBC chain of its own, starting from `iv`; nothing carries over from the
// segment before. `out` needs room for data.size() bytes, and nothing is written to it when the IV
// or the length is refused.
Result<void> AesCbcSegments::run(std::span<const std::uint8_t> iv, std::span<const std::uint8_t> data, std::uint8_t* out)
{
    if (iv.size() != 16)
        return tl::make_unexpected(crypt_error("bad initialization vector"));
    if (data.size() % 16 != 0)
        return tl::make_unexpected(crypt_error("encrypted data isn't a whole number of blocks"));
    if (data.empty())
        return {};
    EVP_CIPHER_CTX* ctx = m_state->ctx.get();
    // No cipher and no key: the context keeps both and its key schedule, and takes the new IV.
    check(EVP_CipherInit_ex(ctx, nullptr, nullptr, nullptr, iv.data(), m_state->encrypt ? 1 : 0));
    // With padding off, the output has the length of the input, which both append methods rely on
    // when they size their buffers.
    check(EVP_CIPHER_CTX_set_padding(ctx, 0));
    std::size_t done = 0;
    constexpr std::size_t kStep = std::size_t{1} << 30;
    while (done < data.size()) {
        const std::size_t n = std::min(kStep, data.size() - done);
        int written = 0;
        check(EVP_CipherUpdate(ctx, out + done, &written, data.data() + done, static_cast<int>(n)));
        done += static_cast<std::size_t>(written);
    }
    int tail = 0;
    check(EVP_CipherFinal_ex(ctx, out + done, &tail));
    return {};
}

// Lengthens `out` first and lets run write straight into the new part; on an error the old length
// is restored, so the caller never sees a half-made segment. `data` must not lie inside `out`,
// which the resize may move.
Result<void> AesCbcSegments::encrypt_append(std::span<const std::uint8_t> iv, std::span<const std::uint8_t> data,
                                            std::vector<std::uint8_t>& out)
{
    CALVERA_ASSERT(m_state->encrypt);
    const std::size_t at = out.size();
    out.resize(at + data.size());
    auto done = run(iv, data, out.data() + at);
    if (!done)
        out.resize(at);
    return done;
}

Result<void> AesCbcSegments::decrypt_append(std::span<const std::uint8_t> iv, std::span<const std::uint8_t> data,
                                            SecretBytes& out)
{
    CALVERA_ASSERT(!m_state->encrypt);
    // The caller reserves the room for the plain text beforehand, so the buffer doesn't move while
    // segments are added.
    CALVERA_ASSERT(out.capacity() - out.size() >= data.size());
    const std::size_t at = out.size();
    auto done = run(iv, data, out.extend(data.size()));
    // Removes the bytes that extend added, wiping them, so a refused segment leaves the earlier
    // ones as they were.
    if (!done)
        out.truncate(at);
    return done;
}

// Converts UTF-8 to UTF-16 with the low byte first, adding neither a byte order mark nor a
// terminator.
SecretBytes utf16le_secret(std::string_view password)
{
    SecretBytes out;
    // One UTF-8 byte becomes at most two bytes here: an ASCII letter doubles, while a four-byte
    // character stays at four. Reserving this much keeps the buffer from growing during the loop.
    out.reserve(password.size() * 2 + 4);
    for (std::size_t i = 0; i < password.size();) {
        const auto decoded = base::utf8::decode(password, i);
        i += decoded.length;
        const char32_t c = decoded.scalar;
        std::uint8_t units[4];
        std::size_t n = 0;
        // Characters above U+FFFF need two units. For U+1F600, v is 0xF600, its upper bits give
        // 0xD83D and its lower ten bits give 0xDE00, so the bytes are 3D D8 00 DE.
        if (c >= 0x10000) {
            const char32_t v = c - 0x10000;
            const auto high = static_cast<std::uint16_t>(0xD800 + (v >> 10));
            const auto low = static_cast<std::uint16_t>(0xDC00 + (v & 0x3FF));
            units[n++] = static_cast<std::uint8_t>(high);
            units[n++] = static_cast<std::uint8_t>(high >> 8);
            units[n++] = static_cast<std::uint8_t>(low);
            units[n++] = static_cast<std::uint8_t>(low >> 8);
        } else {
            units[n++] = static_cast<std::uint8_t>(c);
            units[n++] = static_cast<std::uint8_t>(c >> 8);
        }
        out.append(std::span<const std::uint8_t>(units, n));
        // The array on the stack holds a piece of the password, so it is wiped in each round.
        wipe_bytes(units, sizeof units);
    }
    return out;
}

// Hashes the salt followed by the password, then repeatedly hashes a round counter followed by the
// previous result. The repetition makes each password guess cost more; a spin count of 0 leaves
// just the first hash.
SecretBytes agile_password_hash(HashKind kind, std::span<const std::uint8_t> salt, std::string_view password,
                                std::uint32_t spin_count)
{
    SecretBytes hash;
    {
        const SecretBytes utf16 = utf16le_secret(password);
        hash = hash_parts(kind, {salt, utf16.span()});
    }
    // Bounds the loop: a count above kMaxSpinCount gives the hash for kMaxSpinCount.
    const std::uint32_t spins = std::min(spin_count, kMaxSpinCount);
    MdCtx ctx(EVP_MD_CTX_new());
    if (!ctx)
        throw std::bad_alloc();
    const EVP_MD* md = digest_of(kind);
    unsigned int length = 0;
    for (std::uint32_t i = 0; i < spins; ++i) {
        // The counter goes in as four bytes, low byte first, whatever the machine's own order:
        // round 258 gives 02 01 00 00.
        const std::uint8_t counter[4] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8),
                                         static_cast<std::uint8_t>(i >> 16), static_cast<std::uint8_t>(i >> 24)};
        check(EVP_DigestInit_ex(ctx.get(), md, nullptr));
        check(EVP_DigestUpdate(ctx.get(), counter, 4));
        check(EVP_DigestUpdate(ctx.get(), hash.data(), hash.size()));
        // Writing over `hash` is fine here because the update before has already taken it in. The
        // size never changes, as every round uses the same digest.
        check(EVP_DigestFinal_ex(ctx.get(), hash.data(), &length));
    }
    return hash;
}

// The block key sets apart keys made from the same password hash: a different block key gives a
// different key. With SHA-512 and a 32-byte key, the first half of the 64-byte hash is used.
SecretBytes derive_agile_key(HashKind kind, std::span<const std::uint8_t> password_hash,
                             std::span<const std::uint8_t> block_key, std::size_t key_length)
{
    SecretBytes key = hash_parts(kind, {password_hash, block_key});
    fit_to(key, key_length);
    return key;
}

SecretBytes derive_agile_iv(HashKind kind, std::span<const std::uint8_t> salt,
                            std::optional<std::span<const std::uint8_t>> block_key, std::size_t block_size)
{
    // Without a block key the salt itself serves as the IV, so a 16-byte salt with a block size of
    // 16 passes through unchanged. With one, the hash of salt and block key is cut or filled to
    // the block size.
    SecretBytes iv = block_key ? hash_parts(kind, {salt, *block_key}) : SecretBytes(salt);
    fit_to(iv, block_size);
    return iv;
}

[[nodiscard]] Result<SecretBytes> random_bytes(std::size_t count)
{
    SecretBytes out(count);
    std::size_t filled = 0;
    while (filled < count) {
        // getrandom may return fewer bytes than asked for, so the loop continues from where it
        // stopped; an interruption by a signal is simply tried again.
        const ssize_t got = ::getrandom(out.data() + filled, count - filled, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            // Saved before release, which could change errno and so spoil the message.
            const int error = errno;
            out.release();
            return tl::make_unexpected(
                crypt_error("no secure random numbers available (" + std::string(std::strerror(error)) + ")"));
        }
        filled += static_cast<std::size_t>(got);
    }
    return out;
}

// Surrounding whitespace and a plus sign are allowed. The limit passed to the parser is the
// largest 32-bit value, so the cast below loses nothing.
std::optional<std::uint32_t> parse_u32(std::string_view text)
{
    const auto value = base::parse_unsigned_number(base::trim_whitespace(text), UINT32_MAX, base::PlusSign::Allowed);
    if (!value)
        return std::nullopt;
    return static_cast<std::uint32_t>(*value);
}

[[nodiscard]] Result<std::size_t> attr_usize(const XmlNode& element, std::string_view name)
{
    const auto bad = [&] { return tl::make_unexpected(crypt_error("bad `" + std::string(name) + "`")); };
    const auto raw = element.attr(name);
    if (!raw)
        return bad();
    std::string_view text = base::trim_whitespace(*raw);
    // std::from_chars accepts no plus sign, so one is removed here. " +16 " reads as 16, while
    // "++16" fails the digit check.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return bad();
    for (char c : text)
        if (c < '0' || c > '9')
            return bad();
    std::size_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The digits are already checked, so what is caught here is a number too large for size_t.
    if (ec != std::errc() || end != text.data() + text.size())
        return bad();
    return value;
}

[[nodiscard]] Result<SecretBytes> attr_base64(const XmlNode& element, std::string_view name)
{
    const auto raw = element.attr(name);
    if (!raw)
        return tl::make_unexpected(crypt_error(std::string(name) + " is missing"));
    // Whitespace is dropped first because a long base64 value may be wrapped over several lines in
    // the XML.
    std::string compact;
    compact.reserve(raw->size());
    for (char c : *raw)
        if (c != '\t' && c != '\n' && c != '\f' && c != '\r' && c != ' ')
            compact += c;
    auto decoded = base::base64_decode(compact);
    if (!decoded)
        return tl::make_unexpected(crypt_error(std::string(name) + " isn't valid base64"));
    SecretBytes out(*decoded);
    // The decoder's own buffer still holds the bytes after the copy, so it is wiped as well.
    wipe_bytes(decoded->data(), decoded->size());
    return out;
}

// Reports the first thing that doesn't fit and returns no partly filled result. The cipher name is
// compared without regard to case, but the chaining mode must match exactly.
[[nodiscard]] Result<KeyParams> read_key_params(const XmlNode& element)
{
    const std::string_view cipher = attr_text(element, "cipherAlgorithm");
    if (!base::equals_ignore_ascii_case(cipher, "AES"))
        return tl::make_unexpected(crypt_error("the " + std::string(cipher) + " cipher isn't supported"));
    const std::string_view chaining = attr_text(element, "cipherChaining");
    if (chaining != "ChainingModeCBC")
        return tl::make_unexpected(crypt_error("the " + std::string(chaining) + " chaining mode isn't supported"));
    const std::string_view hash_name = attr_text(element, "hashAlgorithm");
    const auto hash = hash_kind_from_name(hash_name);
    if (!hash)
        return tl::make_unexpected(crypt_error("the " + std::string(hash_name) + " hash algorithm isn't supported"));
    if (TRY(attr_usize(element, "hashSize")) != hash_size(*hash))
        return tl::make_unexpected(crypt_error("hashSize doesn't match the hash algorithm"));
    const std::size_t block_size = TRY(attr_usize(element, "blockSize"));
    // AES has a single block size, and an IV derived with it has exactly the 16 bytes that the AES
    // functions here demand.
    if (block_size != 16)
        return tl::make_unexpected(crypt_error("AES needs a block size of 16, not " + std::to_string(block_size)));
    const std::size_t key_bits = TRY(attr_usize(element, "keyBits"));
    if (key_bits != 128 && key_bits != 192 && key_bits != 256)
        return tl::make_unexpected(crypt_error("unsupported AES key size " + std::to_string(key_bits)));
    KeyParams params;
    params.salt = TRY(attr_base64(element, "saltValue"));
    params.salt_size = TRY(attr_usize(element, "saltSize"));
    // The stated size has to match the decoded bytes, and an empty salt is refused even when
    // saltSize is 0.
    if (params.salt.empty() || params.salt.size() != params.salt_size)
        return tl::make_unexpected(crypt_error("the salt doesn't match saltSize"));
    params.block_size = block_size;
    // The attribute counts bits and the rest of the code bytes: 256 becomes 32, one of the three
    // key lengths new_aes_cipher accepts.
    params.key_bytes = key_bits / 8;
    params.hash = *hash;
    return params;
}

}
