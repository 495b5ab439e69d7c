// Each fault of an encrypted file's descriptor, header or package is reported as what it is, and
// the variations a reader must accept still open.

#include "encryption_fixtures.h"

#include "docx/package/encryption.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::docx {

using namespace encryption_fixtures;

// Each case changes one good encrypted file in its header, its descriptor or its package, then
// compares what decrypt_package reports. The cases hold the order of the checks as well as the
// messages, so moving a check in the reader can fail a case whose own rule is unchanged.
TEST(DecryptPackage, ReportsEachFaultOfTheDescriptor)
{
    const auto version = [](std::uint8_t major, std::uint8_t minor) {
        return [=](std::vector<std::uint8_t>& header) {
            // Major and minor are 16-bit little-endian numbers side by side, so their low bytes
            // are at 0 and 2.
            header[0] = major;
            header[2] = minor;
        };
    };
    const auto in_descriptor = [](std::string from, std::string to) {
        // Every occurrence is replaced, so start and end tags stay paired, and an attribute found
        // on both keyData and the password's key changes on both.
        return [=](std::string& text) { replace_all(text, from, to); };
    };
    const auto in_key = [](std::string from, std::string to) {
        return [=](std::string& text) {
            // The search starts at the password's key, so an attribute of the same name on keyData
            // before it stays as it was. The assertions make a case fail when its text is not
            // found, where it would otherwise test an unchanged file; they leave only this lambda,
            // and the test goes on.
            const auto key = text.find("<p:encryptedKey");
            ASSERT_NE(key, std::string::npos);
            const auto at = text.find(from, key);
            ASSERT_NE(at, std::string::npos) << from;
            text.replace(at, from.size(), to);
        };
    };
    // Minor version 2 means this kind for majors 2 to 4, and minor 3 means the extensible kind for
    // majors 3 and 4 only, so 2.3 is reported as unknown.
    constexpr std::string_view kStandard =
        "encrypted document: this file uses Standard encryption (Office 2007), which Norvel Calvera can't open yet";
    constexpr std::string_view kExtensible =
        "encrypted document: this file uses extensible encryption, which Norvel Calvera can't open";
    struct Case {
        const char* label;
        Edit edit;
        // Without a password, a case that expects a particular fault shows that the fault is
        // reported before a password is asked for.
        std::optional<std::string_view> password;
        // The whole text that message_of must give, "<ok 100 bytes>" for a file that opens. Empty
        // stands for an XML error of any wording.
        std::string expected;
    };
    const std::string required = "this document is protected with a password";
    // An absent cipher reads as an empty name, hence the two spaces in its message. A key without
    // spinCount is not taken for a password's key, which leaves only certificates. The spin count
    // may carry spaces and a plus sign: 10000000 is the most allowed, one more is refused by
    // value, and 4294967296 no longer fits in 32 bits and is malformed. A count of 999 derives
    // another key, which can't be told from a wrong password. Renaming dataIntegrity turns the
    // integrity check off, so the length checks behind it can be reached.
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
                  // Both tags are renamed so that the XML stays well formed and the missing root
                  // is what gets reported, not a parse error.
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
    // 100 bytes are encrypted as 112, seven blocks of 16, after a length of 8 bytes. A length of
    // 113 is therefore one more than the stream holds. Grown to 8 + 113 bytes the stream covers
    // that length, but not the 128 it rounds up to, and is still truncated. A spare byte at the
    // end is ignored when there is no integrity check and damage when there is.
    const auto plain = pattern(100);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto got = decrypt_package(edited_file(plain, c.edit), c.password);
        // The parser's wording is left open here and only the kind of error is checked.
        if (c.expected.empty()) {
            ASSERT_FALSE(got);
            EXPECT_EQ(got.error().kind(), DocxErrorKind::Xml);
        } else {
            EXPECT_EQ(message_of(got), c.expected);
        }
        // The message gives only the size, so the bytes are compared as well.
        if (got) {
            EXPECT_TRUE(std::ranges::equal(got->span(), plain));
        }
    }
}

}
