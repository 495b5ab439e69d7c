/*
 * Checks stored Word protection hashes against typed passwords, and checks the attributes written
 * for a new password. Two attribute forms are covered: the current one, with w:hashValue and an
 * algorithm name, and the transitional one, with w:hash and a numeric algorithm id. The helpers
 * build either form around one shared salt, and a table passes the lists to
 * verify_protection_password. The other tests probe the salt limit, feed freshly written
 * attributes back into the verifier, and pin down the legacy key that the transitional form hashes
 * in place of the password.
 */
#include "docx/package/protection_hash.h"

#include "base/base64.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::docx {
namespace {

// Salt 00 01 … 0F; the hashes below were computed apart from this code.
constexpr std::string_view kSalt = "AAECAwQFBgcICQoLDA0ODw==";

// An empty algorithm or spin count leaves its attribute out, so the table can tell a missing
// attribute from one with a bad value.
ProtectionAttrs current(std::string algorithm, std::string hash, std::string spins)
{
    ProtectionAttrs attrs = {{"w:edit", "readOnly"}, {"w:enforcement", "1"}};
    if (!algorithm.empty())
        attrs.emplace_back("w:algorithmName", algorithm);
    attrs.emplace_back("w:hashValue", hash);
    attrs.emplace_back("w:saltValue", std::string(kSalt));
    if (!spins.empty())
        attrs.emplace_back("w:spinCount", spins);
    return attrs;
}

// Hashes the legacy key of the password, not the password itself. The three spins have to agree
// with the w:cryptSpinCount that transitional() writes, or every row expecting a match would fail.
std::string transitional_hash(std::string_view password, HashKind kind)
{
    const auto salt = base::base64_decode(kSalt).value();
    return base::base64_encode(protection_hash(kind, salt, legacy_password_key(password), 3));
}

// The extra attributes go after the five fixed ones, so a row can add a provider detail without
// restating the rest.
ProtectionAttrs transitional(std::string sid, std::string hash, ProtectionAttrs extra = {})
{
    ProtectionAttrs attrs = {{"w:cryptProviderType", "rsaAES"}, {"w:cryptAlgorithmSid", sid},
                             {"w:cryptSpinCount", "3"},         {"w:hash", hash},
                             {"w:salt", std::string(kSalt)}};
    attrs.insert(attrs.end(), extra.begin(), extra.end());
    return attrs;
}

TEST(ProtectionHash, ChecksBothFormsAndRefusesWhatItCannotCheck)
{
    // Belongs to the password in `word` with kSalt and exactly 5 spins; the row with 4 spins
    // therefore has to mismatch.
    const std::string sha512 = "lkFePZh2Tt8LrbAbfKDs7h0b3eOaDV1aifP2g0fFGrD+MbG7/msAvoZowNn2cwWQbVdsizA4FsJAMLJNCrYnrg==";
    const std::string sha1_empty = "VheLhqV/rCKJmplkGFwsyW59pYk=";
    // UTF-8 bytes: C3 A4 is one character, so the conversion of non-ASCII passwords is covered
    // too.
    const std::string word = "p\xc3\xa4ssword";
    const std::string sha1_legacy = transitional_hash(word, HashKind::Sha1);
    struct Case {
        const char* label;
        ProtectionAttrs attrs;
        std::string password;
        ProtectionCheck expected;
    };
    // Mismatch means a hash was computed and differed; Unsupported means the stored data allow no
    // verdict. The SHA-256 row is of the second kind, since that digest has 32 bytes and the
    // stored hash has 64. Appending "A" to the 88 base64 characters gives 89, which is not a
    // multiple of four. For the transitional rows, sid 4 goes with SHA-1 and sid 14 with SHA-512.
    const Case cases[] = {
        {"no hash", {{"w:edit", "readOnly"}}, "", ProtectionCheck::NoHash},
        {"SHA-512", current("SHA-512", sha512, "5"), word, ProtectionCheck::Match},
        {"SHA512 with blanks around the count", current("SHA512", sha512, " 5 "), word, ProtectionCheck::Match},
        {"another password", current("SHA-512", sha512, "5"), "passw\xc3\xb6rd", ProtectionCheck::Mismatch},
        {"another spin count", current("SHA-512", sha512, "4"), word, ProtectionCheck::Mismatch},
        {"MD5", current("MD5", sha512, "5"), word, ProtectionCheck::Unsupported},
        {"no algorithm", current("", sha512, "5"), word, ProtectionCheck::Unsupported},
        {"hash of the wrong length", current("SHA-256", sha512, "5"), word, ProtectionCheck::Unsupported},
        {"bad base64", current("SHA-512", sha512 + "A", "5"), word, ProtectionCheck::Unsupported},
        {"spin count over the limit", current("SHA-512", sha512, "10000001"), word, ProtectionCheck::Unsupported},
        {"negative spin count", current("SHA-512", sha512, "-5"), word, ProtectionCheck::Unsupported},
        {"empty password, no spin count", current("sha-1", sha1_empty, ""), "", ProtectionCheck::Match},
        {"empty password against another", current("SHA-1", sha1_empty, ""), "x", ProtectionCheck::Mismatch},
        {"both forms: the current one decides",
         [&] {
             auto attrs = current("SHA-512", sha512, "5");
             // "AAAA" decodes to three bytes, too short for a SHA-1 digest, so this row can match
             // only when w:hashValue decides.
             auto old = transitional("4", "AAAA");
             attrs.insert(attrs.end(), old.begin(), old.end());
             return attrs;
         }(),
         word, ProtectionCheck::Match},
        {"transitional SHA-1", transitional("4", sha1_legacy), word, ProtectionCheck::Match},
        {"transitional, first 15 characters count", transitional("4", transitional_hash("abcdefghijklmno", HashKind::Sha1)),
         "abcdefghijklmnoXYZ", ProtectionCheck::Match},
        {"transitional, byte order mark ignored", transitional("4", sha1_legacy), "\xef\xbb\xbf" + word,
         ProtectionCheck::Match},
        {"transitional, other password", transitional("4", sha1_legacy), "password", ProtectionCheck::Mismatch},
        {"transitional SHA-512", transitional("14", transitional_hash(word, HashKind::Sha512)), word,
         ProtectionCheck::Match},
        {"transitional sid 3", transitional("3", sha1_legacy), word, ProtectionCheck::Unsupported},
        {"transitional sid not a number", transitional("four", sha1_legacy), word, ProtectionCheck::Unsupported},
        {"transitional algIdExt", transitional("4", sha1_legacy, {{"w:algIdExt", "0"}}), word,
         ProtectionCheck::Unsupported},
        {"transitional class and type",
         transitional("4", sha1_legacy, {{"w:cryptAlgorithmClass", "hash"}, {"w:cryptAlgorithmType", "typeAny"}}), word,
         ProtectionCheck::Match},
        {"transitional other class", transitional("4", sha1_legacy, {{"w:cryptAlgorithmClass", "cipher"}}), word,
         ProtectionCheck::Unsupported},
        {"transitional other type", transitional("4", sha1_legacy, {{"w:cryptAlgorithmType", "typeRSA"}}), word,
         ProtectionCheck::Unsupported},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(verify_protection_password(c.attrs, c.password), c.expected);
    }
}

// The limit is 1024 bytes of decoded salt, not of base64 text. Both salts get their correct hash,
// so only the extra byte can explain the different outcome.
TEST(ProtectionHash, SaltOverTheLimitIsUnsupported)
{
    const std::string long_salt = base::base64_encode(std::vector<std::uint8_t>(1025, 1));
    const std::string fitting_salt = base::base64_encode(std::vector<std::uint8_t>(1024, 1));
    // Hashes the decoded salt with the same password and single spin that the checks below pass
    // in.
    const auto hash_with = [](const std::string& salt_text) {
        const auto salt = base::base64_decode(salt_text).value();
        return base::base64_encode(protection_hash(HashKind::Sha1, salt, "pw", 1));
    };
    EXPECT_EQ(verify_protection_hash(HashKind::Sha1, hash_with(fitting_salt), fitting_salt, "1", "pw"),
              ProtectionCheck::Match);
    EXPECT_EQ(verify_protection_hash(HashKind::Sha1, hash_with(long_salt), long_salt, "1", "pw"),
              ProtectionCheck::Unsupported);
}

TEST(ProtectionHash, WritesTheCurrentFormWithAFreshSalt)
{
    const auto attrs = protection_hash_attrs("geheim", 1000);
    // Stops here on failure, because the lines below dereference the result.
    ASSERT_TRUE(attrs) << attrs.error().message();
    ASSERT_EQ(attrs->size(), 4U);
    // The order of the attributes is part of what is checked, as each is fetched by index.
    EXPECT_EQ((*attrs)[0], (std::pair<std::string, std::string>{"w:algorithmName", "SHA-512"}));
    EXPECT_EQ((*attrs)[1].first, "w:hashValue");
    EXPECT_EQ((*attrs)[2].first, "w:saltValue");
    EXPECT_EQ((*attrs)[3], (std::pair<std::string, std::string>{"w:spinCount", "1000"}));
    // A SHA-512 digest has 64 bytes; the salt is 16 bytes long.
    EXPECT_EQ(base::base64_decode((*attrs)[1].second)->size(), 64U);
    EXPECT_EQ(base::base64_decode((*attrs)[2].second)->size(), 16U);
    EXPECT_EQ(verify_protection_password(*attrs, "geheim"), ProtectionCheck::Match);
    EXPECT_EQ(verify_protection_password(*attrs, "Geheim"), ProtectionCheck::Mismatch);
    // Index 2 is the salt: a second call with the same password and count has to produce another
    // one.
    EXPECT_NE(protection_hash_attrs("geheim", 1000)->at(2), (*attrs)[2]);

    // Writing refuses an empty password although checking accepts one, as the "empty password" row
    // above shows.
    EXPECT_EQ(protection_hash_attrs("", 1000).error().message(), "encrypted document: the password is empty");
    // One spin keeps the boundary pair quick: 255 characters pass, 256 are refused.
    EXPECT_TRUE(protection_hash_attrs(std::string(255, 'p'), 1));
    EXPECT_EQ(protection_hash_attrs(std::string(256, 'p'), 1).error().message(),
              "encrypted document: passwords are at most 255 characters");
}

TEST(LegacyPasswordKey, IsEightHexDigitsLeastSignificantFirst)
{
    EXPECT_EQ(legacy_password_key(""), "00000000");
    const std::string key = legacy_password_key("Example");
    EXPECT_EQ(key.size(), 8U);
    EXPECT_EQ(key.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    // Only the low byte of a unit counts, or the high one when the low is zero: U+0100 counts as 01.
    EXPECT_EQ(legacy_password_key("\xc4\x80"), legacy_password_key("\x01"));
    // The position of a character matters, not just the set of characters.
    EXPECT_NE(legacy_password_key("ab"), legacy_password_key("ba"));
}

}
}
