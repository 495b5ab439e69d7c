#pragma once

// The small cryptographic toolkit of package encryption and protection hashes (MS-OFFCRYPTO agile
// encryption, ECMA-376 document protection): digests, HMAC, AES-CBC without padding, the agile key
// and IV derivations and secure random bytes. Key material lives in SecretBytes, which wipes its
// whole allocation before releasing it.

#include "docx/docx_error.h"
#include "docx/xml.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace calvera::docx {

enum class HashKind : std::uint8_t { Sha1, Sha256, Sha384, Sha512 };

inline constexpr std::array<std::size_t, 4> kHashSizes = {20, 32, 48, 64};
[[nodiscard]] constexpr std::size_t hash_size(HashKind kind) { return kHashSizes[static_cast<std::size_t>(kind)]; }

// The highest spin count a file may ask for: above it a password check would take minutes.
inline constexpr std::uint32_t kMaxSpinCount = 10'000'000;
// Passwords are at most this many characters (Unicode scalar values), as Office limits them.
inline constexpr std::size_t kMaxPasswordChars = 255;

// Overwrites the bytes in a way the compiler may not drop.
void wipe_bytes(void* data, std::size_t size);

// A byte buffer for keys, salts, password forms and plaintext: released only after its whole
// capacity (the spare tail first, then the used bytes) has been overwritten with zeros. Growing it
// moves the bytes through a wiped old allocation, never through a plain reallocation.
class SecretBytes {
public:
    SecretBytes() = default;
    explicit SecretBytes(std::size_t size) : m_bytes(size) {}
    explicit SecretBytes(std::span<const std::uint8_t> bytes) : m_bytes(bytes.begin(), bytes.end()) {}
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    SecretBytes(SecretBytes&& other) noexcept : m_bytes(std::move(other.m_bytes)) { other.m_bytes.clear(); }
    SecretBytes& operator=(SecretBytes&& other) noexcept;
    ~SecretBytes() { release(); }

    [[nodiscard]] std::uint8_t* data() { return m_bytes.data(); }
    [[nodiscard]] const std::uint8_t* data() const { return m_bytes.data(); }
    [[nodiscard]] std::size_t size() const { return m_bytes.size(); }
    [[nodiscard]] bool empty() const { return m_bytes.empty(); }
    [[nodiscard]] std::span<const std::uint8_t> span() const { return m_bytes; }
    [[nodiscard]] std::span<const std::uint8_t> first(std::size_t n) const { return span().first(n); }
    operator std::span<const std::uint8_t>() const { return m_bytes; }
    std::uint8_t& operator[](std::size_t i) { return m_bytes[i]; }
    std::uint8_t operator[](std::size_t i) const { return m_bytes[i]; }

    // Room for `capacity` bytes up front, so appending up to it never reallocates.
    void reserve(std::size_t capacity);
    void append(std::span<const std::uint8_t> bytes);
    // Grows the used part by `count` zero bytes inside the reserved capacity; their start.
    std::uint8_t* extend(std::size_t count);
    // Shortens the used part; the cut bytes are wiped at once.
    void truncate(std::size_t size);
    // The used bytes and the spare tail, wiped; the allocation goes too.
    void release();
    [[nodiscard]] std::size_t capacity() const { return m_bytes.capacity(); }

private:
    std::vector<std::uint8_t> m_bytes;
};

// All bytes are compared, and the verdict is the OR of their differences: how long the check takes
// tells nothing about where two secrets first differ. Sequences of different lengths differ.
[[nodiscard]] bool equal_in_constant_time(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);

[[nodiscard]] std::optional<HashKind> hash_kind_from_name(std::string_view text);
// The digest of the concatenation of the parts.
[[nodiscard]] SecretBytes hash_parts(HashKind kind, std::initializer_list<std::span<const std::uint8_t>> parts);
[[nodiscard]] SecretBytes hmac_bytes(HashKind kind, std::span<const std::uint8_t> key, std::span<const std::uint8_t> data);
// The same HMAC over data that arrives in pieces, for a caller that never holds all of it at once.
// The key schedule is wiped when the object goes.
class HmacStream {
public:
    HmacStream(HashKind kind, std::span<const std::uint8_t> key);
    HmacStream(HmacStream&&) noexcept;
    HmacStream& operator=(HmacStream&&) noexcept;
    ~HmacStream();
    void update(std::span<const std::uint8_t> data);
    // The digest of everything given so far; the object takes no more data afterwards.
    [[nodiscard]] SecretBytes finish();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// AES-128, -192 or -256 by the key's length, CBC, no padding. Errors are DocxErrorKind::Encrypted.
[[nodiscard]] Result<SecretBytes> aes_cbc_decrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                                                  std::span<const std::uint8_t> data);
[[nodiscard]] Result<SecretBytes> aes_cbc_encrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                                                  std::span<const std::uint8_t> data);

// One AES-CBC key over many segments, each with its own IV: the cipher and its key schedule are set
// up once, where the calls above set them up per call. The schedule is wiped when it goes.
class AesCbcSegments {
public:
    enum class Direction : std::uint8_t { Encrypt, Decrypt };

    // Errors are DocxErrorKind::Encrypted, for a key of another length than 16, 24 or 32 bytes.
    [[nodiscard]] static Result<AesCbcSegments> create(Direction direction, std::span<const std::uint8_t> key);
    AesCbcSegments(AesCbcSegments&&) noexcept;
    AesCbcSegments& operator=(AesCbcSegments&&) noexcept;
    ~AesCbcSegments();

    // Into the end of `out`, in the direction the object was made for. Decrypting needs the room
    // reserved in `out`: the package path appends segment after segment into one buffer without
    // copies, and growing within the capacity never leaves plaintext behind in a freed block.
    [[nodiscard]] Result<void> encrypt_append(std::span<const std::uint8_t> iv, std::span<const std::uint8_t> data,
                                              std::vector<std::uint8_t>& out);
    [[nodiscard]] Result<void> decrypt_append(std::span<const std::uint8_t> iv, std::span<const std::uint8_t> data,
                                              SecretBytes& out);

private:
    struct State;
    explicit AesCbcSegments(std::unique_ptr<State> state);
    [[nodiscard]] Result<void> run(std::span<const std::uint8_t> iv, std::span<const std::uint8_t> data,
                                   std::uint8_t* out);
    std::unique_ptr<State> m_state;
};

// The password as UTF-16 little-endian bytes (invalid UTF-8 becomes U+FFFD).
[[nodiscard]] SecretBytes utf16le_secret(std::string_view password);

// MS-OFFCRYPTO agile: H0 = digest(salt + password), then H = digest(counter + H) for each spin.
// The spin count is capped at kMaxSpinCount.
[[nodiscard]] SecretBytes agile_password_hash(HashKind kind, std::span<const std::uint8_t> salt,
                                              std::string_view password, std::uint32_t spin_count);
[[nodiscard]] SecretBytes derive_agile_key(HashKind kind, std::span<const std::uint8_t> password_hash,
                                           std::span<const std::uint8_t> block_key, std::size_t key_length);
[[nodiscard]] SecretBytes derive_agile_iv(HashKind kind, std::span<const std::uint8_t> salt,
                                          std::optional<std::span<const std::uint8_t>> block_key,
                                          std::size_t block_size);

// The published block keys of agile encryption.
inline constexpr std::array<std::uint8_t, 8> kVerifierInputBlockKey = {0xfe, 0xa7, 0xd2, 0x76, 0x3b, 0x4b, 0x9e, 0x79};
inline constexpr std::array<std::uint8_t, 8> kVerifierValueBlockKey = {0xd7, 0xaa, 0x0f, 0x6d, 0x30, 0x61, 0x34, 0x4e};
inline constexpr std::array<std::uint8_t, 8> kKeyValueBlockKey = {0x14, 0x6e, 0x0b, 0xe7, 0xab, 0xac, 0xd0, 0xd6};
inline constexpr std::array<std::uint8_t, 8> kHmacKeyBlockKey = {0x5f, 0xb2, 0xad, 0x01, 0x0c, 0xb9, 0xe1, 0xf6};
inline constexpr std::array<std::uint8_t, 8> kHmacValueBlockKey = {0xa0, 0x67, 0x7f, 0x02, 0xb2, 0x2c, 0x84, 0x33};

// From getrandom(2). Error: "no secure random numbers available ({})" (Encrypted).
[[nodiscard]] Result<SecretBytes> random_bytes(std::size_t count);

// A decimal of at most 32 bits after trimming, with one optional leading "+".
[[nodiscard]] std::optional<std::uint32_t> parse_u32(std::string_view text);

struct KeyParams {
    SecretBytes salt;
    std::size_t salt_size = 0;
    std::size_t block_size = 0;
    std::size_t key_bytes = 0;
    HashKind hash = HashKind::Sha1;
};

// Errors "bad `{name}`" (Encrypted).
[[nodiscard]] Result<std::size_t> attr_usize(const XmlNode& element, std::string_view name);
// White space (tab, LF, FF, CR, blank) is dropped before decoding. Errors "{name} is missing",
// "{name} isn't valid base64" (Encrypted).
[[nodiscard]] Result<SecretBytes> attr_base64(const XmlNode& element, std::string_view name);
[[nodiscard]] Result<KeyParams> read_key_params(const XmlNode& element);

}
