/*
 * Checks the hashing and AES functions under the encrypted-package code on bytes alone, with no
 * file around them. Most checks compute one result in two ways: an HMAC in pieces against the
 * whole, and a reused segment cipher against a one-shot call. The rest pin lengths, fill bytes,
 * accepted hash names and the exact text of errors, which come back as values. The inputs come
 * from pattern, called with the length wanted.
 */
#include "encryption_fixtures.h"

#include "docx/package/encryption.h"

#include "docx/read/read_docx.h"
#include "test_package.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace calvera::docx {

using namespace encryption_fixtures;

TEST(Crypto, DerivationsCutOrFillToLength)
{
    const auto salt = pattern(16);
    // With no block key the IV is the salt itself, not a hash of it: 16 bytes of salt, then 0x36
    // up to the 20 asked for.
    const auto iv = derive_agile_iv(HashKind::Sha1, salt, std::nullopt, 20);
    EXPECT_TRUE(std::ranges::equal(iv.first(16), salt));
    EXPECT_EQ(iv[16], 0x36);
    EXPECT_EQ(iv[19], 0x36);
    // SHA-1 gives 20 bytes, so a key of 32 has to be filled up; the 64 bytes of SHA-512 on the
    // next line are cut to 16.
    EXPECT_EQ(derive_agile_key(HashKind::Sha1, salt, kKeyValueBlockKey, 32).size(), 32U);
    EXPECT_EQ(derive_agile_key(HashKind::Sha512, salt, kKeyValueBlockKey, 16).size(), 16U);
    // Case and the hyphen don't matter in a name, but a space does, and an unknown or empty name
    // gives no kind.
    const struct {
        std::string_view name;
        std::optional<HashKind> kind;
    } names[] = {{"SHA512", HashKind::Sha512}, {"sha-512", HashKind::Sha512}, {"Sha-1", HashKind::Sha1},
                 {"SHA256", HashKind::Sha256}, {"SHA-384", HashKind::Sha384}, {"MD5", std::nullopt},
                 {"", std::nullopt},           {"SHA 512", std::nullopt}};
    for (const auto& c : names) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hash_kind_from_name(c.name), c.kind);
    }
    EXPECT_EQ(aes_cbc_decrypt(pattern(20), pattern(16), pattern(16)).error().detail(),
              "unsupported AES key length 160 bits");
    // Both the IV (15) and the data (17) are wrong here, which pins the order of the checks:
    // decryption reports the data first, while encryption below reports the IV.
    EXPECT_EQ(aes_cbc_decrypt(pattern(16), pattern(15), pattern(17)).error().detail(),
              "encrypted data isn't a whole number of blocks");
    EXPECT_EQ(aes_cbc_encrypt(pattern(16), pattern(15), pattern(17)).error().detail(), "bad initialization vector");
}

// The package's HMAC is taken over its segments as they are encrypted: any way of cutting the
// bytes must give the digest of the whole.
TEST(Crypto, HmacInPiecesEqualsTheHmacOfTheWhole)
{
    const auto data = pattern(5000);
    // These are positions in the data, not lengths, and must not descend. {8, 4104} gives pieces
    // of 8, 4096 and 896 bytes; 0, 5000 and the repeated 4096 each give an empty piece, which must
    // not change the digest.
    const std::vector<std::vector<std::size_t>> cuts = {{}, {0}, {1}, {8, 4104}, {4096, 4096, 4999}, {5000}};
    for (const HashKind kind : {HashKind::Sha1, HashKind::Sha512}) {
        for (const std::vector<std::uint8_t>& key : {pattern(64), std::vector<std::uint8_t>{}}) {
            const SecretBytes whole = hmac_bytes(kind, key, data);
            for (const auto& at : cuts) {
                SCOPED_TRACE(testing::Message() << static_cast<int>(kind) << " key " << key.size() << " cuts "
                                                << at.size());
                HmacStream stream(kind, key);
                std::size_t from = 0;
                for (const std::size_t to : at) {
                    stream.update(std::span(data).subspan(from, to - from));
                    from = to;
                }
                stream.update(std::span(data).subspan(from));
                EXPECT_TRUE(std::ranges::equal(stream.finish().span(), whole.span()));
            }
        }
    }
}

// The one-key segment cipher must give each segment what a fresh cipher with that IV gives: a
// context that kept the previous segment's chaining state would differ from the second segment on.
TEST(Crypto, SegmentCipherRestartsAtEachIv)
{
    for (const std::size_t key_size : {16, 24, 32}) {
        SCOPED_TRACE(key_size);
        const auto key = pattern(key_size);
        auto encrypt = AesCbcSegments::create(AesCbcSegments::Direction::Encrypt, key);
        auto decrypt = AesCbcSegments::create(AesCbcSegments::Direction::Decrypt, key);
        ASSERT_TRUE(encrypt && decrypt);
        std::vector<std::uint8_t> cipher;
        std::vector<std::uint8_t> expected;
        SecretBytes plain;
        plain.reserve(3 * 64);
        for (std::uint8_t segment = 0; segment < 3; ++segment) {
            // Each segment has its own IV and its own data, so a cipher that went on from the
            // segment before could not match.
            std::vector<std::uint8_t> iv(16, segment);
            std::vector<std::uint8_t> data(64, static_cast<std::uint8_t>(0x40 + segment));
            ASSERT_TRUE(encrypt->encrypt_append(iv, data, cipher));
            const auto alone = aes_cbc_encrypt(key, iv, data);
            ASSERT_TRUE(alone);
            expected.insert(expected.end(), alone->span().begin(), alone->span().end());
            // Both appends add to the end, and 64 bytes in give 64 out with no padding, so segment
            // n starts at n * 64 in either buffer.
            ASSERT_TRUE(decrypt->decrypt_append(iv, std::span(cipher).subspan(segment * 64u, 64), plain));
            EXPECT_TRUE(std::ranges::equal(plain.span().subspan(segment * 64u), data));
        }
        EXPECT_EQ(cipher, expected);
        EXPECT_EQ(encrypt->encrypt_append(pattern(15), pattern(16), cipher).error().detail(), "bad initialization vector");
        EXPECT_EQ(encrypt->encrypt_append(pattern(16), pattern(17), cipher).error().detail(),
                  "encrypted data isn't a whole number of blocks");
        // The two refused calls must have added nothing: the three segments still make 192 bytes.
        EXPECT_EQ(cipher.size(), 3u * 64);
    }
    EXPECT_EQ(AesCbcSegments::create(AesCbcSegments::Direction::Encrypt, pattern(20)).error().detail(),
              "unsupported AES key length 160 bits");
}

}
