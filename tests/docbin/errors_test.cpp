/*
 * Checks which error kind and text the reader gives for faulty input, and that some unusual but
 * valid input is accepted. Whole-document cases change a few bytes of a small working document and
 * go through `read_doc`; the piece table, bin table and decryption cases hand short byte sequences
 * straight to the parsing functions. Messages are compared in full nearly everywhere, so rewording
 * an error means changing it here as well.
 */
#include "doc_builder.h"

#include "docbin/crypt.h"
#include "docbin/fib.h"
#include "docbin/pieces.h"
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

// The paragraph mark counts as a character, so the four letters make `ccp_text` 5. The fault cases
// start from this document, which has to stay readable for them to show their own fault.
DocBuilder simple()
{
    DocBuilder b;
    b.text = u16("text\r");
    b.ccp_text = 5;
    return b;
}

// A compound file of the builder's streams with the main stream changed by `edit`.
ByteVec with_main(const DocBuilder& b, const std::function<void(ByteVec&)>& edit)
{
    // The edit comes after the streams are built, so the table stream and the other offsets still
    // describe the unchanged document.
    auto [main, table] = b.streams();
    edit(main);
    return compound_file({{"WordDocument", main}, {b.table_name, table}});
}

// The first check that fails decides the error, so each case must pass the checks that come before
// its own. Offsets used below: magic at 0, nFib at 2, flags at 10, character counts from 76, pair
// count at 152, and from 154 the pairs, each a four-byte offset and a four-byte length.
TEST(ReadDocErrors, EachFaultGivesItsText)
{
    const DocBuilder b = simple();
    struct Case {
        std::string name;
        ByteVec bytes;
        DocErrorKind kind;
        std::string message;
    };
    std::vector<Case> cases;
    cases.push_back({"no compound file", ByteVec{'h', 'e', 'l', 'l', 'o'}, DocErrorKind::NotCompoundFile, ""});
    cases.push_back({"no main stream", compound_file({{"Other", ByteVec(600, 1)}}), DocErrorKind::NotWord97,
                     "not a Word 97-2003 document: no WordDocument stream"});
    cases.push_back({"short main stream", compound_file({{"WordDocument", ByteVec(100, 0)}}), DocErrorKind::NotWord97,
                     "not a Word 97-2003 document: WordDocument stream is 100 bytes"});
    cases.push_back({"word 95", with_main(b, [](ByteVec& m) { set16(m, 0, 0xA5DC); }), DocErrorKind::NotWord97,
                     "not a Word 97-2003 document: Word 6.0/95 format, only Word 97-2003 is supported"});
    cases.push_back({"magic", with_main(b, [](ByteVec& m) { set16(m, 0, 0x1234); }), DocErrorKind::NotWord97,
                     "not a Word 97-2003 document: magic 0x1234, expected 0xA5EC"});
    cases.push_back({"csw", with_main(b, [](ByteVec& m) { set16(m, 32, 13); }), DocErrorKind::NotWord97,
                     "not a Word 97-2003 document: csw is 0x000D"});
    cases.push_back({"cslw", with_main(b, [](ByteVec& m) { set16(m, 62, 0x17); }), DocErrorKind::NotWord97,
                     "not a Word 97-2003 document: cslw is 0x0017"});
    // The cut falls exactly where the pair count would start, and this gives the same message as a
    // count of 0.
    cases.push_back({"exactly 152 bytes", with_main(b, [](ByteVec& m) { m.resize(152); }), DocErrorKind::NotWord97,
                     "not a Word 97-2003 document: empty RgFcLcb"});
    cases.push_back({"no pairs", with_main(b, [](ByteVec& m) { set16(m, 152, 0); }), DocErrorKind::NotWord97,
                     "not a Word 97-2003 document: empty RgFcLcb"});
    cases.push_back({"too few pairs", with_main(b, [](ByteVec& m) { set16(m, 152, 0x50); }), DocErrorKind::NotWord97,
                     "not a Word 97-2003 document: cbRgFcLcb is 0x0050 for nFib 0x00C1"});
    // nFib changes as well, so that the count is not rejected for 0x00C1 as in the case above.
    // 0x2000 pairs would need 65536 bytes after offset 154.
    cases.push_back({"truncated pairs", with_main(b, [](ByteVec& m) { set16(m, 2, 0x0100); set16(m, 152, 0x2000); }),
                     DocErrorKind::NotWord97, "not a Word 97-2003 document: truncated RgFcLcb"});
    // Neither count exceeds the limit alone; only the sum, 100,000,001, does.
    cases.push_back({"claims too much", with_main(b, [](ByteVec& m) { set32(m, 76, 60'000'000); set32(m, 80, 40'000'001); }),
                     DocErrorKind::LimitExceeded, "limit exceeded: document claims 100000001 characters"});
    // The count is read as signed. For the main story a negative value is an error, while for the
    // footnotes it counts as 0.
    cases.push_back({"main story of negative length", with_main(b, [](ByteVec& m) { set32(m, 76, 0xFFFFFFFF); }),
                     DocErrorKind::Malformed, "malformed document: ccpText is -1"});
    // The piece table is pair 33, and 30 pairs end at number 29.
    cases.push_back({"no clx pair", with_main(b, [](ByteVec& m) { set16(m, 2, 0x0100); set16(m, 152, 30); }),
                     DocErrorKind::Malformed, "malformed document: the FIB has no piece table (Clx)"});
    // Field 67 is the length of pair 33; a length of 0 is treated like a missing pair.
    cases.push_back({"empty clx", with_main(b, [](ByteVec& m) { set32(m, 154 + 4 * 67, 0); }), DocErrorKind::Malformed,
                     "malformed document: the FIB has no piece table (Clx)"});
    // Only the offset moves and the length stays valid. The empty message means that just the kind
    // is compared.
    cases.push_back({"clx outside", with_main(b, [](ByteVec& m) { set32(m, 154 + 4 * 66, 100000); }),
                     DocErrorKind::Malformed, ""});
    cases.push_back({"stsh outside", with_main(b, [](ByteVec& m) { set32(m, 154 + 4 * 2, 9000); set32(m, 154 + 4 * 3, 40); }),
                     DocErrorKind::Malformed, "malformed document: STSH outside the Table stream"});
    // Fields 24 and 25 are the offset and length of pair 12.
    cases.push_back({"bin table outside",
                     with_main(b, [](ByteVec& m) { set32(m, 154 + 4 * 24, 9000); set32(m, 154 + 4 * 25, 12); }),
                     DocErrorKind::Malformed, "malformed document: bin table outside the Table stream"});
    // Bit 0 of byte 11 is bit 0x0100 of the flags word at offset 10, which marks the document as
    // encrypted.
    cases.push_back({"encrypted without password", with_main(b, [](ByteVec& m) { m[11] |= 0x01; }),
                     DocErrorKind::PasswordRequired, "this document is protected with a password"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto read = read_doc(c.bytes, std::nullopt);
        ASSERT_FALSE(read.has_value());
        EXPECT_EQ(read.error().kind(), c.kind) << read.error().message();
        if (!c.message.empty()) {
            EXPECT_EQ(read.error().message(), c.message);
        }
    }
}

TEST(ReadDocErrors, MessagesCarryTheirPrefixes)
{
    auto read = read_doc(ByteVec{1, 2, 3}, std::nullopt);
    ASSERT_FALSE(read.has_value());
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the rest of the message open.
    EXPECT_EQ(read.error().message().rfind("not a Word document (compound file): ", 0), 0u);
    EXPECT_EQ(DocError::wrong_password().message(), "the password is incorrect");
    EXPECT_EQ(DocError::encryption("x").message(), "encrypted document: x");
    EXPECT_EQ(DocError::limit("Data stream is 5 bytes").message(), "limit exceeded: Data stream is 5 bytes");
}

TEST(ReadDocErrors, ClaimedCharactersUpToTheLimitAreAccepted)
{
    DocBuilder b = simple();
    auto [main, table] = b.streams();
    // With the 5 characters of the main text the sum is exactly 100,000,000, the largest accepted.
    // Only the FIB is parsed, as no such text exists in the stream.
    set32(main, 84, 100'000'000 - 5);
    set32(main, 80, static_cast<std::uint32_t>(-7));  // negative counts count as nothing
    auto fib = parse_fib(main);
    ASSERT_TRUE(fib.has_value()) << fib.error().message();
    EXPECT_EQ(fib->ccp_ftn, 0u);
}

TEST(ReadDocErrors, APasswordForAPlainDocumentIsIgnored)
{
    auto read = read_doc(simple().build(), std::string_view("secret"));
    ASSERT_TRUE(read.has_value());
    EXPECT_FALSE(is_doc_encrypted(simple().build()));
}

TEST(ReadDocErrors, TheOtherTableStreamIsTried)
{
    DocBuilder b = simple();
    b.table_name = "0Table";  // while the flags name 1Table
    auto read = read_doc(b.build(), std::nullopt);
    ASSERT_TRUE(read.has_value()) << read.error().message();
}

TEST(PieceTable, ClxFaults)
{
    struct Case {
        std::string name;
        ByteVec clx;
        std::string message;
    };
    // The claimed length and the bytes that really follow are separate arguments, so the two can
    // disagree: `pcdt(40, 8)` claims 40 bytes and supplies 8.
    const auto pcdt = [](std::uint32_t lcb, std::size_t extra) {
        ByteVec v{2};
        test::put32(v, lcb);
        v.resize(v.size() + extra, 0);
        return v;
    };
    // n pieces take 4 * (n + 1) + 8 * n = 4 + 12n bytes. 14 fits no whole n, and 12,000,016 gives
    // n = 1,000,001.
    const Case cases[] = {
        {"prc only", {1, 2, 0, 0xAA, 0xBB}, "malformed document: Clx ends before the Pcdt"},
        {"short prc", {1, 2}, "malformed document: truncated Prc"},
        {"unknown item", {3, 0, 0, 0, 0}, "malformed document: unexpected Clx item 0x03"},
        {"short pcdt", {2, 0, 0}, "malformed document: truncated Pcdt"},
        {"plc outside", pcdt(40, 8), "malformed document: PlcPcd is outside the Clx"},
        {"plc size", pcdt(14, 14), "malformed document: PlcPcd is 14 bytes"},
        {"too many pieces", pcdt(12'000'016, 12'000'016), "limit exceeded: piece table has 1000001 pieces"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto table = parse_clx(c.clx, 0, static_cast<std::uint32_t>(c.clx.size()));
        ASSERT_FALSE(table.has_value());
        EXPECT_EQ(table.error().message(), c.message);
    }
    // Offset and length each fit the ten bytes, but together they reach 14.
    auto outside = parse_clx(ByteVec(10, 0), 4, 10);
    ASSERT_FALSE(outside.has_value());
    EXPECT_EQ(outside.error().message(), "malformed document: Clx at 4+10 is outside the Table stream");
}

TEST(PieceTable, PositionsAreMadeNonDecreasing)
{
    ByteVec clx{2};
    // Three pieces: 16 bytes of positions and the 24 zero bytes appended below.
    test::put32(clx, 4 + 12 * 3);
    for (std::uint32_t cp : {0u, 10u, 5u, 20u})
        test::put32(clx, cp);
    clx.resize(clx.size() + 24, 0);
    auto table = parse_clx(clx, 0, static_cast<std::uint32_t>(clx.size()));
    ASSERT_TRUE(table.has_value());
    // The 5 after 10 is raised to 10, which leaves the middle piece empty instead of running
    // backwards.
    EXPECT_EQ(table->cps, (std::vector<std::uint32_t>{0, 10, 10, 20}));

    // A length of 4 holds one position and no piece. That is a valid empty table, not an error.
    ByteVec empty{2, 4, 0, 0, 0, 7, 0, 0, 0};
    auto one = parse_clx(empty, 0, 9);
    ASSERT_TRUE(one.has_value());
    EXPECT_EQ(one->cps.size(), 1u);
    EXPECT_TRUE(one->pieces.empty());
}

TEST(PieceTable, BinTableSizes)
{
    // n entries take 4 + 8n bytes, so the smallest table with an entry has 12; ten bytes give an
    // empty result rather than an error.
    EXPECT_TRUE(read_bin_table(ByteVec(20, 0), 0, 10)->fcs.empty());
    auto outside = read_bin_table(ByteVec(8, 0), 0, 12);
    ASSERT_FALSE(outside.has_value());
    EXPECT_EQ(outside.error().message(), "malformed document: bin table outside the Table stream");
    // 800,012 = 4 + 8 * 100,001.
    auto big = read_bin_table(ByteVec(800'012, 0), 0, 800'012);
    ASSERT_FALSE(big.has_value());
    EXPECT_EQ(big.error().message(), "limit exceeded: bin table has 100001 entries");
}

TEST(Decryption, HeaderFaults)
{
    struct Case {
        std::string name;
        ByteVec header;
        std::string message;
    };
    // Lays out version 4.2, the flags, the header size and the 32-byte header, then a 16-byte salt
    // and 16-byte verifier, and last a 20-byte verifier hash. Salt, verifier and hash are zeros,
    // so a header that passes every check still fits no password.
    const auto crypto_api = [](std::uint32_t flags, std::uint32_t alg, std::uint32_t hash, std::uint32_t bits) {
        ByteVec v;
        test::put16(v, 4);
        test::put16(v, 2);
        test::put32(v, flags);
        test::put32(v, 32);
        ByteVec header(32, 0);
        set32(header, 8, alg);
        set32(header, 12, hash);
        set32(header, 16, bits);
        v.insert(v.end(), header.begin(), header.end());
        test::put32(v, 16);
        v.resize(v.size() + 32, 0);
        test::put32(v, 20);
        v.resize(v.size() + 20, 0);
        return v;
    };
    // The flag 0x20 in 0x24 marks AES and 0x10 in 0x14 an external provider. Both cases carry the
    // algorithm and hash that are otherwise accepted, so the flags alone cause the error.
    const Case cases[] = {
        {"three bytes", {1, 0, 1}, "malformed document: the encryption header is truncated"},
        {"version 4.4", {4, 0, 4, 0}, "encrypted document: unknown encryption version 4.4"},
        {"short rc4", {1, 0, 1, 0, 0, 0}, "malformed document: the encryption header is truncated"},
        {"aes", crypto_api(0x24, 0x6801, 0x8004, 128), "encrypted document: AES-encrypted .doc files are not supported"},
        {"external", crypto_api(0x14, 0x6801, 0x8004, 128),
         "encrypted document: the document uses an external encryption provider"},
        {"no cryptoapi flag", crypto_api(0, 0x6801, 0x8004, 128), "encrypted document: unknown encryption header"},
        {"algorithm", crypto_api(4, 0x660E, 0x8004, 128), "encrypted document: encryption algorithm 0x660E"},
        {"hash", crypto_api(4, 0x6801, 0x8003, 128), "encrypted document: hash algorithm 0x8003"},
        {"key size", crypto_api(4, 0x6801, 0x8004, 36), "encrypted document: a 36-bit key"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto decryptor = setup_decryptor(0x0100, 0, c.header, "pw");
        ASSERT_FALSE(decryptor.has_value());
        EXPECT_EQ(decryptor.error().message(), c.message);
    }
    // A key size of 0 is read as 40 bits; with a verifier of zeros the password cannot match.
    auto forty = setup_decryptor(0x0100, 0, crypto_api(4, 0x6801, 0x8004, 0), "pw");
    ASSERT_FALSE(forty.has_value());
    // The kind matters here: `WrongPassword` shows that the header was accepted and the check got
    // as far as the password.
    EXPECT_EQ(forty.error().kind(), DocErrorKind::WrongPassword);
}

TEST(Decryption, XorObfuscatedDocumentOpensWithItsPassword)
{
    DocBuilder b;
    b.text = u16("hidden words\r");
    b.ccp_text = static_cast<std::uint32_t>(b.text.size());
    // The plain streams are built once; every case works on its own copies.
    auto [main, table] = b.streams();
    struct Case {
        std::string password;
        std::string given;
    };
    const Case cases[] = {
        {"secret", "secret"},
        {"0123456789abcde", "0123456789abcdefXYZ"},  // only the first 15 characters count
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password);
        const ByteVec pw(c.password.begin(), c.password.end());
        const std::uint32_t lkey = xor_password_key(pw);
        ByteVec m = main;
        // 0x0100 marks encryption and 0x8000 the XOR method. They are ORed in so that the other
        // flags, such as the choice of table stream, survive.
        set16(m, 10, *u16_at(m, 10) | 0x8100);
        set32(m, 14, lkey);
        auto decryptor = setup_decryptor(*u16_at(m, 10), lkey, table, c.password);
        ASSERT_TRUE(decryptor.has_value());
        ByteVec t = table;
        // Obfuscation is its own inverse.
        decrypt_doc_stream(*decryptor, m, 68);
        decrypt_doc_stream(*decryptor, t, 0);
        const auto bytes = compound_file({{"WordDocument", m}, {"1Table", t}});
        EXPECT_TRUE(is_doc_encrypted(bytes));
        // The same bytes are tried with a wrong and then a right password, so the failure can come
        // only from the password.
        auto wrong = read_doc(bytes, std::string_view("nope"));
        ASSERT_FALSE(wrong.has_value());
        EXPECT_EQ(wrong.error().kind(), DocErrorKind::WrongPassword);
        auto read = read_doc(bytes, std::string_view(c.given));
        ASSERT_TRUE(read.has_value()) << read.error().message();
        EXPECT_EQ(read->body.front()->paragraph()->text(), "hidden words");
    }
}

}
}
