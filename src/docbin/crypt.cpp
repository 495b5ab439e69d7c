#include "docbin/crypt.h"

#include "base/try.h"
#include "base/utf8.h"

#include <fmt/format.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <mutex>

namespace calvera::docbin {

namespace {

// RC4 starts afresh with a new key every 512 bytes of a stream; bytes 1024 to 1535 use block
// number 2.
constexpr std::size_t kBlock = 512;
// Version 4 bytes, salt 16, encrypted verifier 16 and encrypted hash 16 make 52.
constexpr std::size_t kRc4HeaderEnd = 52;
constexpr std::size_t kMaxPasswordUnits = 255;
constexpr std::size_t kXorPasswordBytes = 15;
constexpr std::uint32_t kAlgRc4 = 0x6801;
constexpr std::uint32_t kAlgSha1 = 0x8004;
constexpr std::uint32_t kFlagCryptoApi = 0x04;
constexpr std::uint32_t kFlagExternal = 0x10;
constexpr std::uint32_t kFlagAes = 0x20;

// RC4 lives in OpenSSL's legacy provider. It is loaded once into a library context of our own, so
// that the process-wide default context keeps only what the rest of the program chose.
struct CryptoContext {
    // A pointer stays null when its load or fetch fails, which check_crypto reports before digest
    // or Rc4 would use it. Nothing frees them; they last as long as the process.
    OSSL_LIB_CTX* ctx = nullptr;
    EVP_CIPHER* rc4 = nullptr;
    EVP_MD* md5 = nullptr;
    EVP_MD* sha1 = nullptr;
};

const CryptoContext& crypto()
{
    static CryptoContext context;
    static std::once_flag once;
    // Concurrent first callers wait here until loading is done. A failed load is kept as well and
    // is not tried again.
    std::call_once(once, [] {
        context.ctx = OSSL_LIB_CTX_new();
        if (!context.ctx)
            return;
        // Loading any provider explicitly stops OpenSSL from falling back to the default one by
        // itself, so it has to be named here too for MD5 and SHA1.
        OSSL_PROVIDER_load(context.ctx, "default");
        OSSL_PROVIDER_load(context.ctx, "legacy");
        context.rc4 = EVP_CIPHER_fetch(context.ctx, "RC4", nullptr);
        context.md5 = EVP_MD_fetch(context.ctx, "MD5", nullptr);
        context.sha1 = EVP_MD_fetch(context.ctx, "SHA1", nullptr);
    });
    return context;
}

[[nodiscard]] Result<void> check_crypto(bool need_sha1)
{
    const CryptoContext& c = crypto();
    if (!c.rc4)
        return tl::make_unexpected(DocError::encryption("the RC4 cipher is not available (OpenSSL legacy provider)"));
    if (!c.md5 || (need_sha1 && !c.sha1))
        return tl::make_unexpected(DocError::encryption("the digest is not available"));
    return {};
}

// Hashes the parts in order as if they were one joined buffer. `md` must not be null, so
// check_crypto has to have succeeded first.
std::vector<std::uint8_t> digest(EVP_MD* md, std::initializer_list<ByteSpan> parts)
{
    std::vector<std::uint8_t> out(static_cast<std::size_t>(EVP_MD_get_size(md)));
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, md, nullptr);
    for (const ByteSpan& part : parts)
        EVP_DigestUpdate(ctx, part.data(), part.size());
    unsigned int len = 0;
    EVP_DigestFinal_ex(ctx, out.data(), &len);
    EVP_MD_CTX_free(ctx);
    return out;
}

// An RC4 key stream; each call continues where the last one ended.
class Rc4 {
public:
    explicit Rc4(const std::vector<std::uint8_t>& key) : m_ctx(EVP_CIPHER_CTX_new())
    {
        // The cipher is set without a key first because the length must be known before the key is
        // read. RC4 would otherwise take its default 16 bytes, past the end of a 7-byte key for 56
        // bits.
        EVP_CipherInit_ex(m_ctx, crypto().rc4, nullptr, nullptr, nullptr, 0);
        EVP_CIPHER_CTX_set_key_length(m_ctx, static_cast<int>(key.size()));
        EVP_CipherInit_ex(m_ctx, nullptr, nullptr, key.data(), nullptr, 0);
    }
    ~Rc4() { EVP_CIPHER_CTX_free(m_ctx); }
    // The object owns its context; a copy would free it a second time.
    Rc4(const Rc4&) = delete;
    Rc4& operator=(const Rc4&) = delete;

    void apply(std::uint8_t* data, std::size_t size)
    {
        int out = 0;
        EVP_CipherUpdate(m_ctx, data, &out, data, static_cast<int>(size));
    }

private:
    EVP_CIPHER_CTX* m_ctx;
};

// Encodes the password as little-endian UTF-16 without a terminator, cut at `max_units` code units
// rather than characters.
std::vector<std::uint8_t> password_utf16(std::string_view password, std::size_t max_units)
{
    std::vector<std::uint8_t> out;
    std::size_t units = 0;
    for (std::size_t i = 0; i < password.size() && units < max_units;) {
        const auto d = base::utf8::decode(password, i);
        i += d.length;
        const auto put = [&](char16_t u) {
            out.push_back(static_cast<std::uint8_t>(u));
            out.push_back(static_cast<std::uint8_t>(u >> 8));
            ++units;
        };
        // 0x1F600 becomes the pair D83D DE00, stored as 3D D8 00 DE. When the limit falls between
        // the halves, the high one is kept alone.
        if (d.scalar >= 0x10000) {
            put(static_cast<char16_t>(0xD800 + ((d.scalar - 0x10000) >> 10)));
            if (units < max_units)
                put(static_cast<char16_t>(0xDC00 + ((d.scalar - 0x10000) & 0x3FF)));
        } else {
            put(static_cast<char16_t>(d.scalar));
        }
    }
    return out;
}

DocError truncated() { return DocError::malformed("the encryption header is truncated"); }

// Appends the number low byte first: block 258 gives 02 01 00 00.
void put_block_number(std::vector<std::uint8_t>& buf, std::uint32_t block)
{
    for (int i = 0; i < 4; ++i)
        buf.push_back(static_cast<std::uint8_t>(block >> (8 * i)));
}

[[nodiscard]] Result<DocDecryptor> setup_rc4(ByteSpan table, std::string_view password)
{
    if (table.size() < kRc4HeaderEnd)
        return tl::make_unexpected(truncated());
    if (auto ok = check_crypto(false); !ok)
        return tl::make_unexpected(ok.error());
    const auto pw = password_utf16(password, kMaxPasswordUnits);
    const ByteSpan salt = table.subspan(4, 16);
    const auto h0 = digest(crypto().md5, {pw});
    std::vector<std::uint8_t> buffer;
    // Sixteen rounds of 5 hash bytes and 16 salt bytes give 336 bytes to hash; the first 5 bytes
    // of that digest become the base.
    for (int i = 0; i < 16; ++i) {
        buffer.insert(buffer.end(), h0.begin(), h0.begin() + 5);
        buffer.insert(buffer.end(), salt.begin(), salt.end());
    }
    const auto h1 = digest(crypto().md5, {buffer});
    Rc4Decryptor decryptor;
    decryptor.base.assign(h1.begin(), h1.begin() + 5);
    decryptor.key_len = 16;
    decryptor.header_end = kRc4HeaderEnd;
    std::vector<std::uint8_t> verifier(table.begin() + 20, table.begin() + 36);
    std::vector<std::uint8_t> hash(table.begin() + 36, table.begin() + 52);
    // One key stream covers both fields: the hash is decrypted with the bytes that follow the
    // verifier's 16. A new cipher for the hash, or the other order, would reject the right
    // password.
    Rc4 rc4(rc4_block_key(decryptor, 0));
    rc4.apply(verifier.data(), verifier.size());
    rc4.apply(hash.data(), hash.size());
    if (digest(crypto().md5, {verifier}) != hash)
        return tl::make_unexpected(DocError::wrong_password());
    return decryptor;
}

[[nodiscard]] Result<DocDecryptor> setup_crypto_api(ByteSpan table, std::string_view password)
{
    if (table.size() < 8)
        return tl::make_unexpected(truncated());
    const std::uint32_t flags = *u32_at(table, 4);
    if (flags & kFlagExternal)
        return tl::make_unexpected(DocError::encryption("the document uses an external encryption provider"));
    if (flags & kFlagAes)
        return tl::make_unexpected(DocError::encryption("AES-encrypted .doc files are not supported"));
    if (!(flags & kFlagCryptoApi))
        return tl::make_unexpected(DocError::encryption("unknown encryption header"));
    if (table.size() < 12)
        return tl::make_unexpected(truncated());
    // `h` is the length of the header that starts at offset 12. The check also guarantees a table
    // of at least 32 bytes, which the unchecked reads at 20, 24 and 28 rely on.
    const std::size_t h = *u32_at(table, 8);
    if (h > table.size() || h < 32)
        return tl::make_unexpected(DocError::malformed("the encryption header has a bad size"));
    // Zero leaves the algorithm unnamed and is taken as RC4; the hash field below treats zero as
    // SHA-1 in the same way.
    const std::uint32_t alg = *u32_at(table, 20);
    if (alg != 0 && alg != kAlgRc4)
        return tl::make_unexpected(DocError::encryption(fmt::format("encryption algorithm 0x{:X}", alg)));
    const std::uint32_t alg_hash = *u32_at(table, 24);
    if (alg_hash != 0 && alg_hash != kAlgSha1)
        return tl::make_unexpected(DocError::encryption(fmt::format("hash algorithm 0x{:X}", alg_hash)));
    std::uint32_t key_bits = *u32_at(table, 28);
    if (key_bits == 0)
        key_bits = 40;
    if (key_bits < 40 || key_bits > 128 || key_bits % 8 != 0)
        return tl::make_unexpected(DocError::encryption(fmt::format("a {}-bit key", key_bits)));
    // The fields after the header move with `h`. For h = 32 the salt size is at 44, the salt at
    // 48, the verifier at 64, the hash size at 80, the hash at 84, and the end at 104. Each size
    // test stands before its read, because u32_at gives nothing to dereference past the end.
    if (table.size() < 16 + h || *u32_at(table, 12 + h) != 16)
        return tl::make_unexpected(DocError::malformed("the encryption salt has a bad size"));
    if (table.size() < 48 + h)
        return tl::make_unexpected(truncated());
    if (table.size() < 52 + h || *u32_at(table, 48 + h) != 20)
        return tl::make_unexpected(DocError::encryption("a verifier hash that is not SHA-1"));
    if (table.size() < 72 + h)
        return tl::make_unexpected(truncated());
    if (auto ok = check_crypto(true); !ok)
        return tl::make_unexpected(ok.error());
    const auto pw = password_utf16(password, kMaxPasswordUnits);
    Rc4Decryptor decryptor;
    // Salt first, then password. All 20 digest bytes are kept, since the cut to the key length
    // comes after the block number has been hashed in.
    decryptor.base = digest(crypto().sha1, {table.subspan(16 + h, 16), pw});
    decryptor.key_len = key_bits / 8;
    decryptor.header_end = 72 + h;
    decryptor.crypto_api = true;
    std::vector<std::uint8_t> verifier(table.begin() + static_cast<std::ptrdiff_t>(32 + h),
                                       table.begin() + static_cast<std::ptrdiff_t>(48 + h));
    std::vector<std::uint8_t> hash(table.begin() + static_cast<std::ptrdiff_t>(52 + h),
                                   table.begin() + static_cast<std::ptrdiff_t>(72 + h));
    Rc4 rc4(rc4_block_key(decryptor, 0));
    rc4.apply(verifier.data(), verifier.size());
    rc4.apply(hash.data(), hash.size());
    if (digest(crypto().sha1, {verifier}) != hash)
        return tl::make_unexpected(DocError::wrong_password());
    return decryptor;
}

// MS-OFFCRYPTO 2.3.7.2-2.3.7.4: the binary document XOR obfuscation.
constexpr std::uint16_t kInitialCode[15] = {0xE1F0, 0x1D0F, 0xCC9C, 0x84C0, 0x110C, 0x0E10, 0xF1CE, 0x313E,
                                            0x1872, 0xE139, 0xD40F, 0x84F9, 0x280C, 0xA96A, 0x4EC3};
// Fifteen groups of seven entries: one group per password character, one entry per low bit of it.
constexpr std::uint16_t kXorMatrix[105] = {
    0xAEFC, 0x4DD9, 0x9BB2, 0x2745, 0x4E8A, 0x9D14, 0x2A09, 0x7B61, 0xF6C2, 0xFDA5, 0xEB6B, 0xC6F7, 0x9DCF, 0x2BBF,
    0x4563, 0x8AC6, 0x05AD, 0x0B5A, 0x16B4, 0x2D68, 0x5AD0, 0x0375, 0x06EA, 0x0DD4, 0x1BA8, 0x3750, 0x6EA0, 0xDD40,
    0xD849, 0xA0B3, 0x5147, 0xA28E, 0x553D, 0xAA7A, 0x44D5, 0x6F45, 0xDE8A, 0xAD35, 0x4A4B, 0x9496, 0x390D, 0x721A,
    0xEB23, 0xC667, 0x9CEF, 0x29FF, 0x53FE, 0xA7FC, 0x5FD9, 0x47D3, 0x8FA6, 0x0F6D, 0x1EDA, 0x3DB4, 0x7B68, 0xF6D0,
    0xB861, 0x60E3, 0xC1C6, 0x93AD, 0x377B, 0x6EF6, 0xDDEC, 0x45A0, 0x8B40, 0x06A1, 0x0D42, 0x1A84, 0x3508, 0x6A10,
    0xAA51, 0x4483, 0x8906, 0x022D, 0x045A, 0x08B4, 0x1168, 0x76B4, 0xED68, 0xCAF1, 0x85C3, 0x1BA7, 0x374E, 0x6E9C,
    0x3730, 0x6E60, 0xDCC0, 0xA9A1, 0x4363, 0x86C6, 0x1DAD, 0x3331, 0x6662, 0xCCC4, 0x89A9, 0x0373, 0x06E6, 0x0DCC,
    0x1021, 0x2042, 0x4084, 0x8108, 0x1231, 0x2462, 0x48C4,
};
constexpr std::uint8_t kPadArray[15] = {0xBB, 0xFF, 0xFF, 0xBA, 0xFF, 0xFF, 0xB9, 0x80,
                                        0x00, 0xBE, 0x0F, 0x00, 0xBF, 0x0F, 0x00};

// Turns up to 15 characters into the single bytes the XOR scheme works on. When every character is
// below 0x100 both conversions agree and one candidate results; otherwise only the UTF-16 form is
// offered. An empty password gives no candidate, which setup_decryptor reports as a wrong
// password.
std::vector<std::vector<std::uint8_t>> xor_candidates(std::string_view password)
{
    std::vector<std::vector<std::uint8_t>> out;
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint8_t> units;
    bool bytes_ok = true;
    std::size_t count = 0;
    for (std::size_t i = 0; i < password.size() && count < kXorPasswordBytes;) {
        const auto d = base::utf8::decode(password, i);
        i += d.length;
        ++count;
        if (d.scalar >= 0x100)
            bytes_ok = false;
        bytes.push_back(static_cast<std::uint8_t>(d.scalar));
    }
    const auto utf16 = password_utf16(password, kXorPasswordBytes);
    // Takes the low byte of each unit, or the high byte when the low one is zero: 0x20AC gives AC,
    // 0x4E00 gives 4E.
    for (std::size_t i = 0; i + 1 < utf16.size(); i += 2)
        units.push_back(utf16[i] != 0 ? utf16[i] : utf16[i + 1]);
    if (bytes_ok && !bytes.empty())
        out.push_back(bytes);
    if (!units.empty() && (out.empty() || out.front() != units))
        out.push_back(units);
    return out;
}

}

// Returns the key in the high 16 bits and the verifier in the low 16, the layout setup_decryptor
// compares with `lkey`.
std::uint32_t xor_password_key(std::span<const std::uint8_t> password)
{
    const std::size_t n = std::min(password.size(), kXorPasswordBytes);
    // The verifier: rotate-and-XOR over the bytes from the last, then the count.
    std::uint16_t verifier = 0;
    // Rotates left within 15 bits, so bit 14 returns as bit 0: 0x4001 becomes 0x0003 before the
    // byte is mixed in.
    const auto step = [&](std::uint8_t b) {
        const std::uint16_t rotated = static_cast<std::uint16_t>(((verifier >> 14) & 1) | ((verifier << 1) & 0x7FFF));
        verifier = static_cast<std::uint16_t>(rotated ^ b);
    };
    for (std::size_t i = n; i-- > 0;)
        step(password[i]);
    step(static_cast<std::uint8_t>(n));
    verifier ^= 0xCE4B;
    std::uint16_t key = 0;
    if (n > 0) {
        key = kInitialCode[n - 1];
        // One matrix entry per bit, walking back from the last entry over the characters from the last.
        std::size_t element = std::size(kXorMatrix) - 1;
        for (std::size_t i = n; i-- > 0;) {
            std::uint8_t ch = password[i];
            // Tests bits 6 down to 0; bit 7 affects the verifier but not the key. With two
            // characters, the last uses entries 104 to 98 and the first 97 to 91. Fifteen
            // characters use up the table exactly, and the index wraps only after its final use.
            for (int bit = 0; bit < 7; ++bit, --element) {
                if (ch & 0x40)
                    key ^= kXorMatrix[element];
                ch = static_cast<std::uint8_t>(ch << 1);
            }
        }
    }
    return (std::uint32_t{key} << 16) | verifier;
}

// Hashes the base followed by the block number. The MD5 variant always yields 16 bytes and ignores
// `key_len`; the SHA-1 variant cuts its digest to `key_len`.
std::vector<std::uint8_t> rc4_block_key(const Rc4Decryptor& decryptor, std::uint32_t block)
{
    std::vector<std::uint8_t> buffer = decryptor.base;
    put_block_number(buffer, block);
    auto hash = digest(decryptor.crypto_api ? crypto().sha1 : crypto().md5, {buffer});
    hash.resize(decryptor.crypto_api ? decryptor.key_len : 16);
    // A 40-bit key is handed to the cipher as 16 bytes, the last 11 zero. RC4's key schedule
    // depends on the length, so 5 bytes alone would give another stream.
    if (decryptor.crypto_api && decryptor.key_len == 5)
        hash.resize(16, 0);
    return hash;
}

Result<DocDecryptor> setup_decryptor(std::uint16_t flags, std::uint32_t lkey, ByteSpan table, std::string_view password)
{
    if (flags & 0x8000) {
        for (const auto& candidate : xor_candidates(password)) {
            const std::uint32_t computed = xor_password_key(candidate);
            if (computed != lkey)
                continue;
            XorDecryptor decryptor;
            const auto key = static_cast<std::uint16_t>(computed >> 16);
            // Padding fills what the password leaves: three characters take slots 0 to 2, and
            // slots 3 to 15 get pad bytes 0 to 12.
            for (std::size_t i = 0; i < 16; ++i)
                decryptor.array[i] = i < candidate.size() ? candidate[i] : kPadArray[(i - candidate.size()) % 15];
            for (std::size_t i = 0; i < 16; ++i) {
                // Even slots are mixed with the key's low byte and odd slots with its high byte,
                // then each is rotated right by one bit: 0x03 becomes 0x81.
                std::uint8_t v = decryptor.array[i] ^ static_cast<std::uint8_t>(i % 2 == 0 ? key & 0xFF : key >> 8);
                decryptor.array[i] = static_cast<std::uint8_t>((v >> 1) | (v << 7));
            }
            return Result<DocDecryptor>(tl::in_place, std::in_place_type<XorDecryptor>, decryptor);
        }
        return tl::make_unexpected(DocError::wrong_password());
    }
    if (table.size() < 4)
        return tl::make_unexpected(truncated());
    const std::uint16_t major = *u16_at(table, 0);
    const std::uint16_t minor = *u16_at(table, 2);
    if (major == 1 && minor == 1)
        return setup_rc4(table, password);
    if ((major == 2 || major == 3 || major == 4) && minor == 2)
        return setup_crypto_api(table, password);
    return tl::make_unexpected(DocError::encryption(fmt::format("unknown encryption version {}.{}", major, minor)));
}

// Decrypts in place from `offset` on and leaves earlier bytes as they are. Positions count from
// the start of the stream, not from `offset`, so `stream` must be passed from its beginning.
void decrypt_doc_stream(const DocDecryptor& decryptor, std::vector<std::uint8_t>& stream, std::size_t offset)
{
    if (const auto* x = std::get_if<XorDecryptor>(&decryptor)) {
        for (std::size_t p = offset; p < stream.size(); ++p) {
            const std::uint8_t a = x->array[p % 16];
            // Zero bytes and bytes equal to the key byte stay unchanged. With key byte 0x5A, 0x00
            // and 0x5A are kept while 0x5B becomes 0x01.
            if (stream[p] != 0 && stream[p] != a)
                stream[p] ^= a;
        }
        return;
    }
    const auto& rc4 = std::get<Rc4Decryptor>(decryptor);
    for (std::size_t start = 0; start < stream.size(); start += kBlock) {
        const std::size_t end = std::min(stream.size(), start + kBlock);
        if (end <= offset)
            continue;
        // The whole block is decrypted in a copy even when `offset` lies inside it, because the
        // key stream must advance over the skipped bytes. With offset 52, byte 52 needs the
        // stream's 53rd byte.
        std::vector<std::uint8_t> block(stream.begin() + static_cast<std::ptrdiff_t>(start),
                                        stream.begin() + static_cast<std::ptrdiff_t>(end));
        Rc4 cipher(rc4_block_key(rc4, static_cast<std::uint32_t>(start / kBlock)));
        cipher.apply(block.data(), block.size());
        for (std::size_t p = std::max(start, offset); p < end; ++p)
            stream[p] = block[p - start];
    }
}

// Gives the table offset just past the RC4 header, or 0 for XOR, whose setup takes nothing from
// the table.
std::size_t decryptor_header_end(const DocDecryptor& decryptor)
{
    if (const auto* rc4 = std::get_if<Rc4Decryptor>(&decryptor))
        return rc4->header_end;
    return 0;
}

}
