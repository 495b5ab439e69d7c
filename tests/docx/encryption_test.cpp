/*
 * Checks decryption from both sides: what encrypt_package makes must come back byte for byte, and
 * input that isn't a whole encrypted package must be refused with a message that says why. The
 * round trip also tries a wrong, an empty and an absent password, which must give distinct error
 * kinds where the cause differs. A low spin count keeps the repeated key derivation short.
 */
#include "encryption_fixtures.h"

#include "docx/package/encryption.h"

#include "docx/read/read_docx.h"
#include "test_package.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace calvera::docx {

using namespace encryption_fixtures;

TEST(DecryptPackage, RoundTripsWhatItEncrypts)
{
    // The sizes sit around the 16-byte cipher block and the 4096-byte segment: 5 needs padding, 16
    // and 4096 fit exactly, 4097 spills one byte into a second segment, and 20000 takes five.
    for (std::size_t size : {std::size_t{0}, std::size_t{5}, std::size_t{16}, std::size_t{4096}, std::size_t{4097},
                             std::size_t{20000}}) {
        SCOPED_TRACE(size);
        const auto plain = pattern(size);
        const auto file = encrypt_package(plain, "secret", kQuickSpins);
        ASSERT_TRUE(file) << file.error().message();
        EXPECT_TRUE(is_encrypted_package(*file));
        const auto back = decrypt_package(*file, "secret");
        ASSERT_TRUE(back) << back.error().message();
        EXPECT_TRUE(std::ranges::equal(back->span(), plain));
        EXPECT_EQ(decrypt_package(*file, "Secret").error().kind(), DocxErrorKind::WrongPassword);
        // An empty string still counts as a password given, so it is wrong; only nullopt reports
        // that one is required.
        EXPECT_EQ(decrypt_package(*file, "").error().kind(), DocxErrorKind::WrongPassword);
        EXPECT_EQ(decrypt_package(*file, std::nullopt).error().kind(), DocxErrorKind::PasswordRequired);
    }
}

TEST(DecryptPackage, RefusesWhatIsNoEncryptedPackage)
{
    // One byte over the limit, so that the size check is what refuses it.
    const auto big_info = std::vector<std::uint8_t>(kMaxEncryptionInfoBytes + 1, 4);
    const struct {
        const char* label;
        std::vector<std::uint8_t> bytes;
        std::string expected;
    } cases[] = {
        {"a zip", bytes_of("PK\3\4 not really"), "encrypted document: not a readable compound file"},
        {"no package stream", test::make_compound_file({"EncryptionInfo"}),
         "encrypted document: can't read EncryptedPackage"},
        {"info too large", test::make_compound_file_with(std::vector<test::CompoundStream>{{"EncryptionInfo", big_info},
                                                                                       {"EncryptedPackage", {}}}),
         "limit exceeded: EncryptionInfo is too large"},
        {"info too short",
         test::make_compound_file_with(std::vector<test::CompoundStream>{{"EncryptionInfo", {4, 0, 4}},
                                                                    {"EncryptedPackage", {}}}),
         "encrypted document: EncryptionInfo is truncated"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto got = decrypt_package(c.bytes, "secret");
        ASSERT_FALSE(got);
        // Compares only the start of the message and leaves its tail free.
        EXPECT_EQ(got.error().message().substr(0, c.expected.size()), c.expected);
    }
}

}
