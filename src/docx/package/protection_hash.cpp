/*
 * Makes and checks the salted, repeatedly hashed password of an editing restriction. For a new
 * password, protection_hash_attrs draws a salt, runs protection_hash and returns the attributes to
 * store. For a check, verify_protection_password picks the attribute form, works out the hash kind
 * and passes the texts to verify_protection_hash, which decodes them and runs the same
 * protection_hash. The older form first swaps the password for the text of legacy_password_key, so
 * both forms share one hashing path. No state is kept between calls.
 */
#include "docx/package/protection_hash.h"

#include "base/base64.h"
#include "base/try.h"
#include "base/utf8.h"
#include "doc/props/wordml_names.h"

#include <array>

namespace calvera::docx {

namespace {

// MS-OFFCRYPTO's initial codes by password length and its XOR matrix, 15 rows of 7; each row's
// entries follow from the first by a left shift folded with 0x1021.
constexpr std::array<std::uint16_t, 15> kInitialCodes = {0xE1F0, 0x1D0F, 0xCC9C, 0x84C0, 0x110C, 0x0E10, 0xF1CE, 0x313E,
                                                          0x1872, 0xE139, 0xD40F, 0x84F9, 0x280C, 0xA96A, 0x4EC3};
constexpr std::array<std::array<std::uint16_t, 7>, 15> kXorMatrix = {{
    {0xAEFC, 0x4DD9, 0x9BB2, 0x2745, 0x4E8A, 0x9D14, 0x2A09},
    {0x7B61, 0xF6C2, 0xFDA5, 0xEB6B, 0xC6F7, 0x9DCF, 0x2BBF},
    {0x4563, 0x8AC6, 0x05AD, 0x0B5A, 0x16B4, 0x2D68, 0x5AD0},
    {0x0375, 0x06EA, 0x0DD4, 0x1BA8, 0x3750, 0x6EA0, 0xDD40},
    {0xD849, 0xA0B3, 0x5147, 0xA28E, 0x553D, 0xAA7A, 0x44D5},
    {0x6F45, 0xDE8A, 0xAD35, 0x4A4B, 0x9496, 0x390D, 0x721A},
    {0xEB23, 0xC667, 0x9CEF, 0x29FF, 0x53FE, 0xA7FC, 0x5FD9},
    {0x47D3, 0x8FA6, 0x0F6D, 0x1EDA, 0x3DB4, 0x7B68, 0xF6D0},
    {0xB861, 0x60E3, 0xC1C6, 0x93AD, 0x377B, 0x6EF6, 0xDDEC},
    {0x45A0, 0x8B40, 0x06A1, 0x0D42, 0x1A84, 0x3508, 0x6A10},
    {0xAA51, 0x4483, 0x8906, 0x022D, 0x045A, 0x08B4, 0x1168},
    {0x76B4, 0xED68, 0xCAF1, 0x85C3, 0x1BA7, 0x374E, 0x6E9C},
    {0x3730, 0x6E60, 0xDCC0, 0xA9A1, 0x4363, 0x86C6, 0x1DAD},
    {0x3331, 0x6662, 0xCCC4, 0x89A9, 0x0373, 0x06E6, 0x0DCC},
    {0x1021, 0x2042, 0x4084, 0x8108, 0x1231, 0x2462, 0x48C4},
}};

// Recomputes each entry from its left neighbour. In the first row, 0xAEFC doubled is 0x15DF8; bit
// 16 is set, so the low 16 bits 0x5DF8 are folded with 0x1021, giving 0x4DD9, the second entry.
constexpr bool rows_follow_their_rule()
{
    for (const auto& row : kXorMatrix)
        for (std::size_t j = 1; j < row.size(); ++j) {
            const unsigned shifted = static_cast<unsigned>(row[j - 1]) << 1;
            const unsigned next = (shifted & 0x10000) ? ((shifted & 0xFFFF) ^ 0x1021) : shifted;
            if (next != row[j])
                return false;
        }
    return true;
}
// A mistyped matrix entry stops the build here. The initial codes follow no such rule and are not
// covered.
static_assert(rows_follow_their_rule());

DocxError crypt_error(std::string text) { return DocxError::encrypted(std::move(text)); }

std::optional<std::string_view> find_attr(const ProtectionAttrs& attrs, std::string_view name)
{
    for (const auto& [key, value] : attrs)
        if (key == name)
            return base::trim_whitespace(value);
    return std::nullopt;
}

// Nothing when the text is not base64. The decoder's plain buffer is overwritten once its bytes
// are held in a SecretBytes.
std::optional<SecretBytes> decode_secret(std::string_view text)
{
    auto decoded = base::base64_decode(text);
    if (!decoded)
        return std::nullopt;
    SecretBytes out(*decoded);
    wipe_bytes(decoded->data(), decoded->size());
    return out;
}

// Maps the numeric algorithm id of the transitional form to a hash kind. Any other id, or text
// that is not a number, gives nothing, which the caller reports as Unsupported.
std::optional<HashKind> transitional_kind(std::string_view sid)
{
    const auto number = parse_u32(sid);
    if (!number)
        return std::nullopt;
    switch (*number) {
    case 4: return HashKind::Sha1;
    case 12: return HashKind::Sha256;
    case 13: return HashKind::Sha384;
    case 14: return HashKind::Sha512;
    default: return std::nullopt;
    }
}

}

SecretBytes protection_hash(HashKind kind, std::span<const std::uint8_t> salt, std::string_view password,
                            std::uint32_t spin_count)
{
    SecretBytes hash;
    {
        // The inner scope destroys the UTF-16 password before the spins start, so it does not stay
        // in memory through the long loop.
        const SecretBytes utf16 = utf16le_secret(password);
        hash = hash_parts(kind, {salt, utf16.span()});
    }
    for (std::uint32_t i = 0; i < spin_count; ++i) {
        // The counter starts at 0 and is hashed as four little-endian bytes: spin 258 appends 02
        // 01 00 00. Another order or start would match no stored hash.
        const std::uint8_t counter[4] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8),
                                         static_cast<std::uint8_t>(i >> 16), static_cast<std::uint8_t>(i >> 24)};
        hash = hash_parts(kind, {hash.span(), std::span<const std::uint8_t>(counter)});
    }
    return hash;
}

Result<ProtectionAttrs> protection_hash_attrs(std::string_view password, std::uint32_t spin_count)
{
    if (password.empty())
        return tl::make_unexpected(crypt_error("the password is empty"));
    // The limit counts Unicode characters, not UTF-8 bytes, so accented text is not cut short.
    if (base::utf8::scalar_count(password) > kMaxPasswordChars)
        return tl::make_unexpected(crypt_error("passwords are at most " + std::to_string(kMaxPasswordChars) + " characters"));
    // The capped count is both used for hashing and written out below. Storing the requested count
    // instead would make the password fail its own check whenever the cap applied.
    const std::uint32_t spin = std::min(spin_count, kMaxSpinCount);
    const SecretBytes salt = TRY(random_bytes(16));
    const SecretBytes hash = protection_hash(HashKind::Sha512, salt, password, spin);
    return ProtectionAttrs{{w::kAlgorithmName, "SHA-512"},
                           {w::kHashValue, base::base64_encode(hash)},
                           {w::kSaltValue, base::base64_encode(salt)},
                           {w::kSpinCount, std::to_string(spin)}};
}

ProtectionCheck verify_protection_hash(HashKind kind, std::string_view hash_text,
                                       std::optional<std::string_view> salt_text,
                                       std::optional<std::string_view> spin_text, std::string_view password)
{
    const auto stored = decode_secret(hash_text);
    if (!stored)
        return ProtectionCheck::Unsupported;
    // An absent salt is hashed as an empty one and an absent spin count as zero spins; a value
    // that is present but malformed is Unsupported instead.
    SecretBytes salt;
    if (salt_text) {
        auto decoded = decode_secret(*salt_text);
        if (!decoded)
            return ProtectionCheck::Unsupported;
        salt = std::move(*decoded);
    }
    std::uint32_t spins = 0;
    if (spin_text) {
        const auto parsed = parse_u32(*spin_text);
        // Checked before any hashing, since the document chooses this number and each spin costs a
        // digest.
        if (!parsed || *parsed > kMaxSpinCount)
            return ProtectionCheck::Unsupported;
        spins = *parsed;
    }
    // A stored value of the wrong length for its algorithm could never match, so it is reported as
    // uncheckable rather than as a wrong password.
    if (stored->size() != hash_size(kind) || salt.size() > kMaxProtectionSaltBytes)
        return ProtectionCheck::Unsupported;
    const SecretBytes computed = protection_hash(kind, salt, password, spins);
    return equal_in_constant_time(computed, *stored) ? ProtectionCheck::Match : ProtectionCheck::Mismatch;
}

ProtectionCheck verify_protection_password(const ProtectionAttrs& attrs, std::string_view password)
{
    // The current form wins when both are present: once a hash value is found, an unknown
    // algorithm ends in Unsupported and the older attributes are not tried.
    if (const auto hash = find_attr(attrs, w::kHashValue)) {
        const auto name = find_attr(attrs, w::kAlgorithmName);
        const auto kind = name ? hash_kind_from_name(*name) : std::nullopt;
        if (!kind)
            return ProtectionCheck::Unsupported;
        return verify_protection_hash(*kind, *hash, find_attr(attrs, w::kSaltValue), find_attr(attrs, w::kSpinCount),
                                      password);
    }
    if (const auto hash = find_attr(attrs, w::kHash)) {
        // An absent class or type is accepted and only a differing one is refused, whereas the
        // algorithm id below must be present.
        const auto algorithm_class = find_attr(attrs, w::kCryptAlgorithmClass);
        const bool class_ok = !algorithm_class || *algorithm_class == "hash";
        if (!class_ok)
            return ProtectionCheck::Unsupported;
        if (const auto type = find_attr(attrs, w::kCryptAlgorithmType); type && *type != "typeAny")
            return ProtectionCheck::Unsupported;
        if (find_attr(attrs, w::kAlgIdExt))
            return ProtectionCheck::Unsupported;
        const auto sid = find_attr(attrs, w::kCryptAlgorithmSid);
        const auto kind = sid ? transitional_kind(*sid) : std::nullopt;
        if (!kind)
            return ProtectionCheck::Unsupported;
        // The older form hashes the eight hexadecimal digits as text, in place of the password
        // itself. They stand in for the password, so they are wiped after the check.
        std::string key = legacy_password_key(password);
        const auto check = verify_protection_hash(*kind, *hash, find_attr(attrs, w::kSalt),
                                                  find_attr(attrs, w::kCryptSpinCount), key);
        wipe_bytes(key.data(), key.size());
        return check;
    }
    return ProtectionCheck::NoHash;
}

// Packs the password into at most 15 bytes, then derives a high word from the tables and a low
// word from a rotating XOR. For "A" (0x41), bits 0 and 6 turn 0xE1F0 into 0xB915, the low word is
// 0xCEC8, and the text is "C8CE15B9". An empty password gives "00000000".
std::string legacy_password_key(std::string_view password)
{
    SecretBytes bytes;
    bytes.reserve(15);
    {
        const SecretBytes utf16 = utf16le_secret(password);
        std::size_t unit = 0;
        const std::size_t units = utf16.size() / 2;
        // A leading byte order mark is skipped and does not use up one of the 15 places.
        if (units > 0 && utf16[0] == 0xFF && utf16[1] == 0xFE)
            unit = 1;
        for (; unit < units && bytes.size() < 15; ++unit) {
            const std::uint8_t low = utf16[2 * unit];
            const std::uint8_t high = utf16[2 * unit + 1];
            // Each UTF-16 unit gives one byte: the low one, or the high one when the low is zero.
            // U+0100 therefore contributes 0x01.
            const std::uint8_t byte = low != 0 ? low : high;
            bytes.append(std::span<const std::uint8_t>(&byte, 1));
        }
    }
    const std::size_t n = bytes.size();
    std::uint32_t key = 0;
    if (n > 0) {
        std::uint16_t high = kInitialCodes[n - 1];
        for (std::size_t k = 0; k < n; ++k) {
            // Rows are aligned to the end of the table, so the last byte always uses the last row;
            // three bytes use rows 12, 13 and 14. Only the low seven bits of a byte select
            // entries.
            const auto& row = kXorMatrix[15 - n + k];
            for (std::size_t j = 0; j < 7; ++j)
                if (bytes[k] & (1U << j))
                    high ^= row[j];
        }
        std::uint32_t low = 0;
        // Rotates left by one within 15 bits: bit 14 comes back as bit 0.
        const auto rotate = [](std::uint32_t v) { return ((v >> 14) & 1) | ((v << 1) & 0x7FFF); };
        // Runs from the last byte to the first, because the rotation makes the result depend on
        // order.
        for (std::size_t k = n; k-- > 0;)
            low = rotate(low) ^ bytes[k];
        low = rotate(low) ^ static_cast<std::uint32_t>(n) ^ 0xCE4B;
        key = (static_cast<std::uint32_t>(high) << 16) | (low & 0xFFFF);
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (int i = 0; i < 4; ++i) {
        const auto byte = static_cast<std::uint8_t>(key >> (8 * i));
        text += kHex[byte >> 4];
        text += kHex[byte & 15];
    }
    return text;
}

}
