#include "docx/encryption.h"

#include "docx/read_docx.h"
#include "test_package.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace calvera::docx {
namespace {

// Low, so that each case hashes in a blink; the format is the same at any count.
constexpr std::uint32_t kQuickSpins = 1000;

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

std::vector<std::uint8_t> pattern(std::size_t n)
{
    std::vector<std::uint8_t> out(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    return out;
}

std::vector<std::uint8_t> stream_of(const std::vector<std::uint8_t>& file, std::string_view name)
{
    for (auto& stream : test::read_compound_file(file))
        if (stream.name == name)
            return stream.data;
    ADD_FAILURE() << "no stream " << name;
    return {};
}

std::string descriptor_of(const std::vector<std::uint8_t>& file)
{
    const auto info = stream_of(file, "EncryptionInfo");
    return std::string(info.begin() + 8, info.end());
}

// A file as encrypt_package writes it, then its EncryptionInfo or EncryptedPackage changed.
struct Edit {
    std::function<void(std::string&)> descriptor = [](std::string&) {};
    std::function<void(std::vector<std::uint8_t>&)> header = [](std::vector<std::uint8_t>&) {};
    std::function<void(std::vector<std::uint8_t>&)> package = [](std::vector<std::uint8_t>&) {};
};

std::vector<std::uint8_t> edited_file(const std::vector<std::uint8_t>& plain, const Edit& edit)
{
    const auto file = encrypt_package(plain, "secret", kQuickSpins);
    EXPECT_TRUE(file.has_value());
    auto info = stream_of(*file, "EncryptionInfo");
    std::vector<std::uint8_t> header(info.begin(), info.begin() + 8);
    std::string descriptor(info.begin() + 8, info.end());
    edit.header(header);
    edit.descriptor(descriptor);
    header.insert(header.end(), descriptor.begin(), descriptor.end());
    auto package = stream_of(*file, "EncryptedPackage");
    edit.package(package);
    return test::make_compound_file_with(std::vector<test::CompoundStream>{{"EncryptionInfo", header},
                                                                        {"EncryptedPackage", package}});
}

void replace_all(std::string& text, std::string_view from, std::string_view to)
{
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

std::string message_of(const Result<SecretBytes>& result)
{
    if (result)
        return "<ok " + std::to_string(result->size()) + " bytes>";
    return result.error().message();
}

TEST(DecryptPackage, RoundTripsWhatItEncrypts)
{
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
        EXPECT_EQ(decrypt_package(*file, "").error().kind(), DocxErrorKind::WrongPassword);
        EXPECT_EQ(decrypt_package(*file, std::nullopt).error().kind(), DocxErrorKind::PasswordRequired);
    }
}

TEST(DecryptPackage, ReportsEachFaultOfTheDescriptor)
{
    const auto version = [](std::uint8_t major, std::uint8_t minor) {
        return [=](std::vector<std::uint8_t>& header) {
            header[0] = major;
            header[2] = minor;
        };
    };
    const auto in_descriptor = [](std::string from, std::string to) {
        return [=](std::string& text) { replace_all(text, from, to); };
    };
    const auto in_key = [](std::string from, std::string to) {
        return [=](std::string& text) {
            const auto key = text.find("<p:encryptedKey");
            ASSERT_NE(key, std::string::npos);
            const auto at = text.find(from, key);
            ASSERT_NE(at, std::string::npos) << from;
            text.replace(at, from.size(), to);
        };
    };
    constexpr std::string_view kStandard =
        "encrypted document: this file uses Standard encryption (Office 2007), which Norvel Calvera can't open yet";
    constexpr std::string_view kExtensible =
        "encrypted document: this file uses extensible encryption, which Norvel Calvera can't open";
    struct Case {
        const char* label;
        Edit edit;
        std::optional<std::string_view> password;
        std::string expected;
    };
    const std::string required = "this document is protected with a password";
    const std::vector<Case> cases = {
        {"2.2", {.header = version(2, 2)}, "secret", std::string(kStandard)},
        {"3.2", {.header = version(3, 2)}, "secret", std::string(kStandard)},
        {"4.2", {.header = version(4, 2)}, "secret", std::string(kStandard)},
        {"3.3", {.header = version(3, 3)}, "secret", std::string(kExtensible)},
        {"4.3", {.header = version(4, 3)}, "secret", std::string(kExtensible)},
        {"2.3", {.header = version(2, 3)}, "secret", "encrypted document: unknown encryption version 2.3"},
        {"4.5", {.header = version(4, 5)}, "secret", "encrypted document: unknown encryption version 4.5"},
        {"4.4 without a password", {}, std::nullopt, required},
        {"not XML", {.descriptor = in_descriptor("<keyData", "<<keyData")}, std::nullopt, ""},
        {"another root",
         {.descriptor =
              [](std::string& text) {
                  replace_all(text, "<encryption ", "<encryptio ");
                  replace_all(text, "</encryption>", "</encryptio>");
              }},
         std::nullopt,
         "encrypted document: EncryptionInfo has no <encryption> element"},
        {"no keyData", {.descriptor = in_descriptor("keyData", "keyDatum")}, std::nullopt,
         "encrypted document: EncryptionInfo has no keyData"},
        {"prefixed elements", {.descriptor = in_descriptor("<keyData", "<p:keyData")}, "secret", "<ok 100 bytes>"},
        {"lower-case hyphenated hash", {.descriptor = in_descriptor("\"SHA512\"", "\"sha-512\"")}, "secret",
         "<ok 100 bytes>"},
        {"MD5", {.descriptor = in_descriptor("hashAlgorithm=\"SHA512\"", "hashAlgorithm=\"MD5\"")}, std::nullopt,
         "encrypted document: the MD5 hash algorithm isn't supported"},
        {"no cipher", {.descriptor = in_descriptor(" cipherAlgorithm=\"AES\"", "")}, std::nullopt,
         "encrypted document: the  cipher isn't supported"},
        {"padded cipher", {.descriptor = in_descriptor("\"AES\"", "\" AES\"")}, std::nullopt,
         "encrypted document: the  AES cipher isn't supported"},
        {"lower-case cipher", {.descriptor = in_descriptor("\"AES\"", "\"aes\"")}, "secret", "<ok 100 bytes>"},
        {"chaining", {.descriptor = in_descriptor("ChainingModeCBC", "ChainingModeCFB")}, std::nullopt,
         "encrypted document: the ChainingModeCFB chaining mode isn't supported"},
        {"hash size", {.descriptor = in_descriptor("hashSize=\"64\"", "hashSize=\"32\"")}, std::nullopt,
         "encrypted document: hashSize doesn't match the hash algorithm"},
        {"block size", {.descriptor = in_descriptor("blockSize=\"16\"", "blockSize=\"8\"")}, std::nullopt,
         "encrypted document: AES needs a block size of 16, not 8"},
        {"key bits", {.descriptor = in_descriptor("keyBits=\"256\"", "keyBits=\"512\"")}, std::nullopt,
         "encrypted document: unsupported AES key size 512"},
        {"negative key bits", {.descriptor = in_descriptor("keyBits=\"256\"", "keyBits=\"-256\"")}, std::nullopt,
         "encrypted document: bad `keyBits`"},
        {"salt size", {.descriptor = in_descriptor("saltSize=\"16\"", "saltSize=\"15\"")}, std::nullopt,
         "encrypted document: the salt doesn't match saltSize"},
        {"no salt", {.descriptor = in_descriptor("saltValue=", "saltValu=")}, std::nullopt,
         "encrypted document: saltValue is missing"},
        {"bad base64", {.descriptor = in_key("encryptedKeyValue=\"", "encryptedKeyValue=\"*")}, std::nullopt,
         "encrypted document: encryptedKeyValue isn't valid base64"},
        {"base64 over lines", {.descriptor = in_key("saltValue=\"", "saltValue=\"\r\n  \t")}, "secret",
         "<ok 100 bytes>"},
        {"no encryptors", {.descriptor = in_descriptor("keyEncryptors>", "keyEncryptorz>")}, std::nullopt,
         "encrypted document: EncryptionInfo has no keyEncryptors"},
        {"certificate only", {.descriptor = in_key("spinCount=", "spinCounts=")}, std::nullopt,
         "encrypted document: this file isn't protected with a password (only certificate encryption is listed)"},
        {"largest spin count", {.descriptor = in_key("spinCount=\"1000\"", "spinCount=\" +10000000 \"")}, std::nullopt,
         required},
        {"spin count over", {.descriptor = in_key("spinCount=\"1000\"", "spinCount=\"10000001\"")}, "secret",
         "encrypted document: spinCount 10000001 is over the allowed maximum"},
        {"negative spin count", {.descriptor = in_key("spinCount=\"1000\"", "spinCount=\"-1\"")}, "secret",
         "encrypted document: bad `spinCount`"},
        {"spin count over 32 bits", {.descriptor = in_key("spinCount=\"1000\"", "spinCount=\"4294967296\"")}, "secret",
         "encrypted document: bad `spinCount`"},
        {"changed spin count", {.descriptor = in_key("spinCount=\"1000\"", "spinCount=\"999\"")}, "secret",
         "the password is incorrect"},
        {"damaged package", {.package = [](std::vector<std::uint8_t>& p) { p[40] ^= 1; }}, "secret",
         "encrypted document: the document is damaged (its integrity check failed)"},
        {"byte past the rounded length", {.package = [](std::vector<std::uint8_t>& p) { p.push_back(0); }}, "secret",
         "encrypted document: the document is damaged (its integrity check failed)"},
        {"length beyond the stream, checked after integrity",
         {.package = [](std::vector<std::uint8_t>& p) { p[0] = 0xFF; }}, "secret",
         "encrypted document: the document is damaged (its integrity check failed)"},
        {"no integrity, byte past the end",
         {.descriptor = in_descriptor("dataIntegrity", "dataIntegrityX"),
          .package = [](std::vector<std::uint8_t>& p) { p.push_back(7); }},
         "secret", "<ok 100 bytes>"},
        {"no integrity, length beyond the stream",
         {.descriptor = in_descriptor("dataIntegrity", "dataIntegrityX"),
          .package = [](std::vector<std::uint8_t>& p) { p[0] = 113; }},
         "secret", "encrypted document: the encrypted package is truncated"},
        {"no integrity, rounded length beyond the stream",
         {.descriptor = in_descriptor("dataIntegrity", "dataIntegrityX"),
          .package = [](std::vector<std::uint8_t>& p) { p[0] = 113; p.resize(8 + 113); }},
         "secret", "encrypted document: the encrypted package is truncated"},
    };
    const auto plain = pattern(100);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto got = decrypt_package(edited_file(plain, c.edit), c.password);
        if (c.expected.empty()) {
            ASSERT_FALSE(got);
            EXPECT_EQ(got.error().kind(), DocxErrorKind::Xml);
        } else {
            EXPECT_EQ(message_of(got), c.expected);
        }
        if (got) {
            EXPECT_TRUE(std::ranges::equal(got->span(), plain));
        }
    }
}

TEST(DecryptPackage, RefusesWhatIsNoEncryptedPackage)
{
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
        EXPECT_EQ(got.error().message().substr(0, c.expected.size()), c.expected);
    }
}

TEST(EncryptPackage, WritesTheStreamsOtherProgramsRead)
{
    struct Case {
        std::size_t size;
        std::size_t stream;
    };
    for (const Case c : {Case{0, 8}, Case{5, 24}, Case{4096, 8 + 4096}, Case{4097, 8 + 4096 + 16}}) {
        SCOPED_TRACE(c.size);
        const auto file = encrypt_package(pattern(c.size), "secret", kQuickSpins);
        ASSERT_TRUE(file);
        const auto stream = stream_of(*file, "EncryptedPackage");
        EXPECT_EQ(stream.size(), c.stream);
        EXPECT_EQ(stream[0], static_cast<std::uint8_t>(c.size));
        EXPECT_EQ(stream[1], static_cast<std::uint8_t>(c.size >> 8));
        if (c.size == 0) {
            EXPECT_EQ(stream, std::vector<std::uint8_t>(8, 0));
            EXPECT_NE(descriptor_of(*file).find("encryptedHmacValue=\""), std::string::npos);
        }
    }
    const auto file = encrypt_package(pattern(10), "secret", kQuickSpins);
    ASSERT_TRUE(file);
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
    for (const auto& path : paths) {
        SCOPED_TRACE(path.substr(1));
        EXPECT_NE(std::find(found.begin(), found.end(), path), found.end());
    }
    const auto info = stream_of(*file, "EncryptionInfo");
    EXPECT_EQ(std::vector<std::uint8_t>(info.begin(), info.begin() + 8),
              (std::vector<std::uint8_t>{4, 0, 4, 0, 0x40, 0, 0, 0}));
    const std::string descriptor = descriptor_of(*file);
    EXPECT_EQ(descriptor.substr(0, 57), "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n");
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
    push_unicode_lp_p4(buffer, "abc");
    EXPECT_EQ(buffer, (std::vector<std::uint8_t>{1, 2, 3, 4, 6, 0, 0, 0, 'a', 0, 'b', 0, 'c', 0, 0, 0}));
    const auto map = data_space_map_stream();
    ASSERT_GE(map.size(), 12U);
    EXPECT_EQ(map[8] + 8U, map.size());  // the entry's length covers itself and the rest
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
    EXPECT_EQ(encrypt_package(plain, longest + "a", kQuickSpins).error().message(),
              "encrypted document: passwords are at most 255 characters");
    const auto again = encrypt_package(plain, longest, kQuickSpins);
    ASSERT_TRUE(again);
    EXPECT_NE(stream_of(*accepted, "EncryptedPackage"), stream_of(*again, "EncryptedPackage"));
    EXPECT_NE(descriptor_of(*accepted), descriptor_of(*again));
}

TEST(SecretBytes, WipesWhatItCutsAndKeepsItsBytesWhenGrowing)
{
    SecretBytes bytes(pattern(64));
    const std::uint8_t* data = bytes.data();
    bytes.truncate(10);
    // The cut tail is still in the same allocation, and must already be zero.
    EXPECT_TRUE(std::all_of(data + 10, data + 64, [](std::uint8_t b) { return b == 0; }));
    bytes.append(pattern(200));
    EXPECT_EQ(bytes.size(), 210U);
    EXPECT_TRUE(std::ranges::equal(bytes.first(10), pattern(10)));
}

TEST(Crypto, DerivationsCutOrFillToLength)
{
    const auto salt = pattern(16);
    const auto iv = derive_agile_iv(HashKind::Sha1, salt, std::nullopt, 20);
    EXPECT_TRUE(std::ranges::equal(iv.first(16), salt));
    EXPECT_EQ(iv[16], 0x36);
    EXPECT_EQ(iv[19], 0x36);
    EXPECT_EQ(derive_agile_key(HashKind::Sha1, salt, kKeyValueBlockKey, 32).size(), 32U);
    EXPECT_EQ(derive_agile_key(HashKind::Sha512, salt, kKeyValueBlockKey, 16).size(), 16U);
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
    EXPECT_EQ(aes_cbc_decrypt(pattern(16), pattern(15), pattern(17)).error().detail(),
              "encrypted data isn't a whole number of blocks");
    EXPECT_EQ(aes_cbc_encrypt(pattern(16), pattern(15), pattern(17)).error().detail(), "bad initialization vector");
}

// The package's HMAC is taken over its segments as they are encrypted: any way of cutting the
// bytes must give the digest of the whole.
TEST(Crypto, HmacInPiecesEqualsTheHmacOfTheWhole)
{
    const auto data = pattern(5000);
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
            std::vector<std::uint8_t> iv(16, segment);
            std::vector<std::uint8_t> data(64, static_cast<std::uint8_t>(0x40 + segment));
            ASSERT_TRUE(encrypt->encrypt_append(iv, data, cipher));
            const auto alone = aes_cbc_encrypt(key, iv, data);
            ASSERT_TRUE(alone);
            expected.insert(expected.end(), alone->span().begin(), alone->span().end());
            ASSERT_TRUE(decrypt->decrypt_append(iv, std::span(cipher).subspan(segment * 64u, 64), plain));
            EXPECT_TRUE(std::ranges::equal(plain.span().subspan(segment * 64u), data));
        }
        EXPECT_EQ(cipher, expected);
        EXPECT_EQ(encrypt->encrypt_append(pattern(15), pattern(16), cipher).error().detail(), "bad initialization vector");
        EXPECT_EQ(encrypt->encrypt_append(pattern(16), pattern(17), cipher).error().detail(),
                  "encrypted data isn't a whole number of blocks");
        EXPECT_EQ(cipher.size(), 3u * 64);
    }
    EXPECT_EQ(AesCbcSegments::create(AesCbcSegments::Direction::Encrypt, pattern(20)).error().detail(),
              "unsupported AES key length 160 bits");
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
    EXPECT_EQ(*opened, *unprotected);
    EXPECT_EQ(read_docx(*file).error().kind(), DocxErrorKind::PasswordRequired);
    EXPECT_EQ(read_docx_with_password(*file, "wrong").error().kind(), DocxErrorKind::WrongPassword);
    const auto not_a_zip = encrypt_package(bytes_of("plain text"), "secret", kQuickSpins);
    EXPECT_EQ(read_docx_with_password(*not_a_zip, "secret").error().kind(), DocxErrorKind::Zip);
}

}
}
