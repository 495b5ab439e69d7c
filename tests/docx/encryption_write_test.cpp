/*
 * Pins down the encrypted file byte by byte where other programs depend on it: stream sizes,
 * storage paths, the header and descriptor text, and the records of the data space streams. Later
 * tests cover password limits, fresh random values on each call, the wiping done by SecretBytes,
 * and the way from an encrypted package through read_docx_with_password to a document. Streams are
 * inspected with the fixtures, so the layout is checked without relying on decrypt_package.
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

TEST(EncryptPackage, WritesTheStreamsOtherProgramsRead)
{
    struct Case {
        std::size_t size;
        std::size_t stream;
    };
    // The stream is an 8-byte length followed by the ciphertext in whole 16-byte blocks: 5 bytes
    // take 8 + 16 = 24, 4096 need no padding, and 4097 add one more block.
    for (const Case c : {Case{0, 8}, Case{5, 24}, Case{4096, 8 + 4096}, Case{4097, 8 + 4096 + 16}}) {
        SCOPED_TRACE(c.size);
        const auto file = encrypt_package(pattern(c.size), "secret", kQuickSpins);
        ASSERT_TRUE(file);
        const auto stream = stream_of(*file, "EncryptedPackage");
        EXPECT_EQ(stream.size(), c.stream);
        // The length is that of the plain data, low byte first: 4097 is 0x1001, so the stream
        // starts with 1 and then 16. Padding can only be cut off again because this isn't the
        // padded size.
        EXPECT_EQ(stream[0], static_cast<std::uint8_t>(c.size));
        EXPECT_EQ(stream[1], static_cast<std::uint8_t>(c.size >> 8));
        // With no data there is no ciphertext, only the zero length, yet the descriptor must still
        // carry its integrity value.
        if (c.size == 0) {
            EXPECT_EQ(stream, std::vector<std::uint8_t>(8, 0));
            EXPECT_NE(descriptor_of(*file).find("encryptedHmacValue=\""), std::string::npos);
        }
    }
    const auto file = encrypt_package(pattern(10), "secret", kQuickSpins);
    ASSERT_TRUE(file);
    // The literals are split after \x06 because a hex escape takes in every hex digit that
    // follows, and the D and a of DataSpaces are hex digits.
    const std::vector<std::string> paths = {
        "/\x06" "DataSpaces",
        "/\x06" "DataSpaces/Version",
        "/\x06" "DataSpaces/DataSpaceMap",
        "/\x06" "DataSpaces/DataSpaceInfo",
        "/\x06" "DataSpaces/DataSpaceInfo/StrongEncryptionDataSpace",
        "/\x06" "DataSpaces/TransformInfo",
        "/\x06" "DataSpaces/TransformInfo/StrongEncryptionTransform",
        "/\x06" "DataSpaces/TransformInfo/StrongEncryptionTransform/\x06" "Primary",
        "/EncryptionInfo",
        "/EncryptedPackage",
    };
    auto found = test::compound_file_paths(*file);
    // Checks that each path is present; further entries in the file don't fail the test.
    for (const auto& path : paths) {
        SCOPED_TRACE(path.substr(1));
        EXPECT_NE(std::find(found.begin(), found.end(), path), found.end());
    }
    const auto info = stream_of(*file, "EncryptionInfo");
    EXPECT_EQ(std::vector<std::uint8_t>(info.begin(), info.begin() + 8),
              (std::vector<std::uint8_t>{4, 0, 4, 0, 0x40, 0, 0, 0}));
    const std::string descriptor = descriptor_of(*file);
    // 57 characters are the 55 of the XML declaration plus the CR LF after it.
    EXPECT_EQ(descriptor.substr(0, 57), "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n");
    // Fixes the order of the attributes as well as their values; spinCount is kQuickSpins. The
    // text stops at the opening quote of saltValue because the salt differs on each call.
    EXPECT_NE(descriptor.find("<p:encryptedKey spinCount=\"1000\" saltSize=\"16\" blockSize=\"16\" keyBits=\"256\" "
                              "hashSize=\"64\" cipherAlgorithm=\"AES\" cipherChaining=\"ChainingModeCBC\" "
                              "hashAlgorithm=\"SHA512\" saltValue=\""),
              std::string::npos);
}

TEST(EncryptPackage, DataSpaceStreamsHoldTheirRecords)
{
    const auto transform = transform_info_stream();
    ASSERT_GE(transform.size(), 8U);
    EXPECT_EQ(transform[0], 88);  // 8 plus the ID string field
    std::vector<std::uint8_t> buffer = {1, 2, 3, 4};
    // The length 6 counts the UTF-16 bytes of the three characters, not the padding. Length and
    // text make 10 bytes, so two zeros bring the field to a multiple of four; the bytes already in
    // the buffer stay.
    push_unicode_lp_p4(buffer, "abc");
    EXPECT_EQ(buffer, (std::vector<std::uint8_t>{1, 2, 3, 4, 6, 0, 0, 0, 'a', 0, 'b', 0, 'c', 0, 0, 0}));
    const auto map = data_space_map_stream();
    ASSERT_GE(map.size(), 12U);
    // Only the low byte of the length is read, so this comparison works while the entry is shorter
    // than 256 bytes.
    EXPECT_EQ(map[8] + 8U, map.size());  // the entry's length covers itself and the rest
    // Padding is added only to an unfinished block: 17 bytes grow to 32, while 0 and 32 stay as
    // they are.
    EXPECT_TRUE(zero_pad_to_block({}).empty());
    EXPECT_EQ(zero_pad_to_block(pattern(17)).size(), 32U);
    EXPECT_EQ(zero_pad_to_block(pattern(32)).size(), 32U);
}

TEST(EncryptPackage, RefusesBadPasswordsAndDrawsFreshKeys)
{
    const auto plain = pattern(300);
    EXPECT_EQ(encrypt_package(plain, "", kQuickSpins).error().message(), "encrypted document: the password is empty");
    std::string longest;
    for (int i = 0; i < 255; ++i)
        longest += "\xd8\xb3";  // two bytes each: the limit counts characters
    const auto accepted = encrypt_package(plain, longest, kQuickSpins);
    ASSERT_TRUE(accepted);
    EXPECT_TRUE(std::ranges::equal(decrypt_package(*accepted, longest)->span(), plain));
    // The extra letter is character 256; the accepted password was already 510 bytes long.
    EXPECT_EQ(encrypt_package(plain, longest + "a", kQuickSpins).error().message(),
              "encrypted document: passwords are at most 255 characters");
    // Same data and same password as before, so any difference comes from the values drawn for
    // each call.
    const auto again = encrypt_package(plain, longest, kQuickSpins);
    ASSERT_TRUE(again);
    EXPECT_NE(stream_of(*accepted, "EncryptedPackage"), stream_of(*again, "EncryptedPackage"));
    EXPECT_NE(descriptor_of(*accepted), descriptor_of(*again));
}

TEST(SecretBytes, WipesWhatItCutsAndKeepsItsBytesWhenGrowing)
{
    SecretBytes bytes(pattern(64));
    // Taken before the cut to look at the old tail afterwards. Bytes 10 to 63 of the pattern are
    // all nonzero, so zeros there can only come from the wipe. The pointer isn't used after
    // append, which may move the bytes.
    const std::uint8_t* data = bytes.data();
    bytes.truncate(10);
    // The cut tail is still in the same allocation, and must already be zero.
    EXPECT_TRUE(std::all_of(data + 10, data + 64, [](std::uint8_t b) { return b == 0; }));
    // 10 + 200 bytes exceed the 64 the object began with, so the kept bytes have to survive the
    // growth.
    bytes.append(pattern(200));
    EXPECT_EQ(bytes.size(), 210U);
    EXPECT_TRUE(std::ranges::equal(bytes.first(10), pattern(10)));
}

TEST(ReadDocxWithPassword, ReadsAnEncryptedPackageAndIgnoresAPasswordOtherwise)
{
    const auto plain = test::make_zip({{"[Content_Types].xml", "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
                                       {"_rels/.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"r\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>"},
                                       {"word/document.xml", "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body><w:p><w:r><w:t>Locked</w:t></w:r></w:p></w:body></w:document>"}});
    const auto file = encrypt_package(plain, "secret", kQuickSpins);
    ASSERT_TRUE(file);
    const auto opened = read_docx_with_password(*file, "secret");
    ASSERT_TRUE(opened) << opened.error().message();
    const auto unprotected = read_docx_with_password(plain, "anything");
    ASSERT_TRUE(unprotected);
    // Both ways must yield the same document, which shows that the password given for the plain
    // package had no effect.
    EXPECT_EQ(*opened, *unprotected);
    EXPECT_EQ(read_docx(*file).error().kind(), DocxErrorKind::PasswordRequired);
    EXPECT_EQ(read_docx_with_password(*file, "wrong").error().kind(), DocxErrorKind::WrongPassword);
    // The password is right and decryption succeeds, so the error has to come from the zip reader
    // and not be taken for a wrong password.
    const auto not_a_zip = encrypt_package(bytes_of("plain text"), "secret", kQuickSpins);
    EXPECT_EQ(read_docx_with_password(*not_a_zip, "secret").error().kind(), DocxErrorKind::Zip);
}

}
