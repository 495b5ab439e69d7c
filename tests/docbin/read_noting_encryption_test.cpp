#include "doc_builder.h"

#include "docbin/crypt.h"
#include "docbin/read_doc.h"

#include <gtest/gtest.h>

namespace calvera::docbin {
namespace {

using test::ByteVec;
using test::compound_file;
using test::DocBuilder;
using test::set16;
using test::set32;
using test::u16;

ByteVec obfuscated(const DocBuilder& b, const std::string& password)
{
    auto [main, table] = b.streams();
    const ByteVec pw(password.begin(), password.end());
    const std::uint32_t lkey = xor_password_key(pw);
    // The flag bits and the key lie in the first 68 bytes, which stay readable because the reader
    // needs them before it can decrypt anything. The main stream is therefore changed from byte 68
    // on, and the table stream from its start.
    set16(main, 10, *u16_at(main, 10) | 0x8100);
    set32(main, 14, lkey);
    auto decryptor = setup_decryptor(*u16_at(main, 10), lkey, table, password);
    EXPECT_TRUE(decryptor.has_value());
    // Obfuscation is its own inverse.
    decrypt_doc_stream(*decryptor, main, 68);
    decrypt_doc_stream(*decryptor, table, 0);
    return compound_file({{"WordDocument", main}, {"1Table", table}});
}

// The one reading gives the document read_doc gives and the flag is_doc_encrypted gives, for a
// main stream in the mini stream, one read where it lies in the file, and an encrypted one.
TEST(ReadDocNotingEncryption, AgreesWithTheSeparateCalls)
{
    DocBuilder small;
    small.text = u16("short\r");
    small.ccp_text = static_cast<std::uint32_t>(small.text.size());
    DocBuilder large;
    std::string words;
    // Stops at 9009 characters, which takes the stream past the 4096 bytes below which a compound
    // file keeps it in the mini stream.
    while (words.size() < 9000)
        words += "many words ";
    large.text = u16(words + "\r");
    large.ccp_text = static_cast<std::uint32_t>(large.text.size());
    struct Case {
        const char* label;
        ByteVec bytes;
        bool encrypted;
    };
    const Case cases[] = {
        {"small", small.build(), false},
        {"large", large.build(), false},
        {"obfuscated", obfuscated(small, "secret"), true},
        {"obfuscated and large", obfuscated(large, "secret"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(is_doc_encrypted(c.bytes), c.encrypted);
        // The plain files get the password too: it must neither make them fail nor set the flag.
        auto read = read_doc_noting_encryption(c.bytes, std::string_view("secret"));
        ASSERT_TRUE(read.has_value()) << read.error().message();
        EXPECT_EQ(read->encrypted, c.encrypted);
        auto alone = read_doc(c.bytes, std::string_view("secret"));
        ASSERT_TRUE(alone.has_value());
        // Each document has one paragraph, so the count and the first text compare all of the body
        // text.
        EXPECT_EQ(read->document.body.size(), alone->body.size());
        EXPECT_EQ(read->document.body.front()->paragraph()->text(), alone->body.front()->paragraph()->text());
    }
    // Without a password the caller has to learn that one is needed, not just that reading failed.
    auto refused = read_doc_noting_encryption(obfuscated(small, "secret"), std::nullopt);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().kind(), DocErrorKind::PasswordRequired);
}

}
}
