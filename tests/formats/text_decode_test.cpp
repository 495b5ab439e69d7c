/*
 * Checks how raw bytes become UTF-8 text and how a file is judged to be text at all. Helpers turn
 * a UTF-8 string into the bytes of another encoding, the decoder under test turns them back, and
 * the result must equal the string it began with. Other cases spell their bytes out, such as a
 * lone surrogate or a last unit cut in half. Where cases stand in a table, the loop runs each
 * under a trace with its name, so a failure tells which row broke.
 */
#include "formats/text_decode.h"

#include "base/utf8.h"

#include <gtest/gtest.h>

#include <vector>

using namespace calvera;
using namespace calvera::formats;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A literal passed straight in as a string_view ends at its first NUL, so text with zero bytes
// must come as a std::string made with its length.
Bytes bytes_of(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

// The text in UTF-16 of the given order, optionally behind its byte-order mark.
Bytes utf16_bytes(std::string_view utf8, ByteOrder order, bool mark)
{
    // The mark goes in as an ordinary unit and so gets the byte order of the text: FF FE for
    // little-endian, FE FF for big-endian.
    std::u16string units;
    if (mark)
        units += u'\uFEFF';
    for (std::size_t i = 0; i < utf8.size();) {
        const auto d = base::utf8::decode(utf8, i);
        i += d.length;
        // Scalars past U+FFFF need a surrogate pair. U+1F600 less 0x10000 is 0xF600; its upper
        // bits give 0xD800 + 0x3D = 0xD83D and its low ten bits 0xDC00 + 0x200 = 0xDE00.
        if (d.scalar >= 0x10000) {
            units += static_cast<char16_t>(0xD800 + ((d.scalar - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((d.scalar - 0x10000) & 0x3FF));
        } else {
            units += static_cast<char16_t>(d.scalar);
        }
    }
    Bytes out;
    for (char16_t u : units) {
        const auto low = static_cast<std::uint8_t>(u & 0xFF), high = static_cast<std::uint8_t>(u >> 8);
        if (order == ByteOrder::LittleEndian)
            out.insert(out.end(), {low, high});
        else
            out.insert(out.end(), {high, low});
    }
    return out;
}

// ISO-8859-1: every character below U+0100 is the byte of its value.
Bytes latin1_bytes(std::string_view utf8)
{
    Bytes out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto d = base::utf8::decode(utf8, i);
        i += d.length;
        // The cast keeps only the low eight bits, so a character from U+0100 up would turn into
        // another one unnoticed; kFrench has none.
        out.push_back(static_cast<std::uint8_t>(d.scalar));
    }
    return out;
}

// The text expected back from kArabicWindows1256, so the two must be changed together. Those bytes
// carry no mark, which leaves the decoder only their values to judge by.
constexpr std::string_view kArabic =
    "يحتوي هذا الملف على نص عربي مكتوب بترميز ويندوز للغة العربية، وهو ترميز قديم ما زال يستخدم في كثير من "
    "الملفات. نريد أن نتأكد من أن البرنامج يقرأ الحروف العربية بشكل صحيح.";

// kArabic in windows-1256.
constexpr std::string_view kArabicWindows1256 =
    "\xED\xCD\xCA\xE6\xED\x20\xE5\xD0\xC7\x20\xC7\xE1\xE3\xE1\xDD\x20\xDA\xE1\xEC\x20\xE4\xD5\x20\xDA\xD1\xC8\xED\x20"
    "\xE3\xDF\xCA\xE6\xC8\x20\xC8\xCA\xD1\xE3\xED\xD2\x20\xE6\xED\xE4\xCF\xE6\xD2\x20\xE1\xE1\xDB\xC9\x20\xC7\xE1\xDA"
    "\xD1\xC8\xED\xC9\xA1\x20\xE6\xE5\xE6\x20\xCA\xD1\xE3\xED\xD2\x20\xDE\xCF\xED\xE3\x20\xE3\xC7\x20\xD2\xC7\xE1\x20"
    "\xED\xD3\xCA\xCE\xCF\xE3\x20\xDD\xED\x20\xDF\xCB\xED\xD1\x20\xE3\xE4\x20\xC7\xE1\xE3\xE1\xDD\xC7\xCA\x2E\x20\xE4"
    "\xD1\xED\xCF\x20\xC3\xE4\x20\xE4\xCA\xC3\xDF\xCF\x20\xE3\xE4\x20\xC3\xE4\x20\xC7\xE1\xC8\xD1\xE4\xC7\xE3\xCC\x20"
    "\xED\xDE\xD1\xC3\x20\xC7\xE1\xCD\xD1\xE6\xDD\x20\xC7\xE1\xDA\xD1\xC8\xED\xC9\x20\xC8\xD4\xDF\xE1\x20\xD5\xCD\xED"
    "\xCD\x2E";

constexpr std::string_view kFrench =
    "Le café était très chaud, et la crème brûlée délicieuse. Où est le garçon? À bientôt, naïve Zoë!";

}

TEST(DecodeTextBytes, OpensEveryEncodingAsTheRightText)
{
    const std::string mixed = "Calvera — كتابة عربية 😀";
    struct Case {
        std::string name;
        Bytes bytes;
        std::string expected;
    };
    // The rows without a mark use plain Latin text because its zero bytes show the order: they
    // fall on odd offsets in little-endian and on even ones in big-endian.
    const Case cases[] = {
        {"UTF-8", bytes_of(mixed), mixed},
        {"UTF-8 with mark", bytes_of("\xEF\xBB\xBF" + mixed), mixed},
        {"UTF-16 LE with mark", utf16_bytes(mixed, ByteOrder::LittleEndian, true), mixed},
        {"UTF-16 BE with mark", utf16_bytes(mixed, ByteOrder::BigEndian, true), mixed},
        {"UTF-16 LE without mark", utf16_bytes("Plain Latin text", ByteOrder::LittleEndian, false), "Plain Latin text"},
        {"UTF-16 BE without mark", utf16_bytes("Plain Latin text", ByteOrder::BigEndian, false), "Plain Latin text"},
        {"windows-1256", bytes_of(kArabicWindows1256), std::string(kArabic)},
        {"ISO-8859-1", latin1_bytes(kFrench), std::string(kFrench)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decode_text_bytes(c.bytes), c.expected);
    }
}

TEST(DecodeTextBytes, HandlesMarksPatternsAndBrokenInput)
{
    struct Case {
        std::string name;
        std::string bytes;
        std::string expected;
    };
    // The first literal is split because a hex escape takes every hex digit after it, so an "a" or
    // "b" joined on would become part of the escape. Strings with zero bytes pass their length, or
    // they would end at the first zero.
    const Case cases[] = {
        {"malformed after UTF-8 mark", "\xEF\xBB\xBF" "a\xFF" "b", "a\uFFFDb"},
        {"UTF-16 LE mark alone", "\xFF\xFE", ""},
        {"UTF-16 BE mark", std::string("\xFE\xFF\x00\x41", 4), "A"},
        {"odd last byte dropped", std::string("\xFF\xFE\x41\x00\x42", 5), "A"},
        {"LE pattern", std::string("\x41\x00\x42\x00", 4), "AB"},
        {"BE pattern", std::string("\x00\x41\x00\x42", 4), "AB"},
        {"three bytes are UTF-8", std::string("\x41\x00\x42", 3), std::string("A\0B", 3)},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decode_text_bytes(c.bytes), c.expected);
    }
}

TEST(DecodeUtf16, ReplacesUnpairedSurrogates)
{
    struct Case {
        std::string name;
        std::vector<char16_t> units;
        std::string expected;
    };
    // Only the unpaired unit is replaced and its neighbour must survive. After two highs and a
    // low, the first high becomes U+FFFD while the second still pairs up.
    const Case cases[] = {
        {"pair", {0xD83D, 0xDE00}, "😀"},
        {"lone low", {u'a', 0xDC00, u'b'}, "a\uFFFDb"},
        {"high at the end", {u'a', 0xD800}, "a\uFFFD"},
        {"high before a plain unit", {0xD800, u'b'}, "\uFFFDb"},
        {"two highs then low", {0xD800, 0xD83D, 0xDE00}, "\uFFFD😀"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes;
        for (char16_t u : c.units)
            bytes.insert(bytes.end(), {static_cast<std::uint8_t>(u >> 8), static_cast<std::uint8_t>(u & 0xFF)});
        EXPECT_EQ(decode_utf16_text(bytes, ByteOrder::BigEndian), c.expected);
    }
}

TEST(DecodeWindows1252, IsTotalAndFollowsTheWhatwgTable)
{
    // 0x81 and 0x8D have no printable character and map to the control of the same value, 0x80 and
    // 0x9F come from the table, and from 0xA0 up the byte is the code point.
    const Bytes bytes = {0x80, 0x81, 0x8D, 0x9F, 0xA0, 0xE9, 0x41};
    EXPECT_EQ(decode_windows_1252(bytes), "\u20AC\u0081\u008D\u0178\u00A0\u00E9A");
    Bytes all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<std::uint8_t>(b));
    const auto text = decode_windows_1252(all);
    // Both checks are needed: a decoder that put U+FFFD for an undefined byte would still give 256
    // characters.
    EXPECT_EQ(base::utf8::scalar_count(text), 256u);
    EXPECT_EQ(text.find("\uFFFD"), std::string::npos);
}

TEST(DecodeLegacyText, ReadsLatinTextThatIsNotUtf8)
{
    // 0xE9 would open a three-byte sequence in UTF-8, but the text ends there, so it has to be
    // read as a legacy encoding.
    EXPECT_EQ(decode_text_bytes(std::string_view("caf\xE9")), "café");
}

TEST(LooksLikeText, JudgesControlValuesAndSignatures)
{
    // The text is 100 bytes long, so the count is also the percentage. The table below accepts one
    // control and refuses two.
    auto with_controls = [](int count) {
        std::string text(100, 'x');
        for (int i = 0; i < count; ++i)
            text[static_cast<std::size_t>(10 + i)] = '\x01';
        return bytes_of(text);
    };
    struct Case {
        std::string name;
        Bytes bytes;
        bool text;
    };
    // Only the first 64 KiB are judged, so a stray last byte past them must not hide the UTF-16.
    auto long_odd_utf16 = [&] {
        std::string words;
        // 40,000 characters make at least 80,000 bytes of UTF-16, past the 65,536 that are judged;
        // the byte added afterwards makes the length odd.
        while (words.size() < 40000)
            words += "plain words ";
        auto bytes = utf16_bytes(words, ByteOrder::LittleEndian, false);
        bytes.push_back('x');
        return bytes;
    };
    const Case cases[] = {
        {"empty", {}, true},
        {"UTF-16 LE of odd length over 64 KiB", long_odd_utf16(), true},
        {"UTF-8 mark", bytes_of("\xEF\xBB\xBF\x01\x01"), true},
        {"UTF-16 mark", bytes_of("\xFF\xFE"), true},
        {"PDF", bytes_of("%PDF-1.7 plain words"), false},
        {"one control in a hundred", with_controls(1), true},
        {"two controls in a hundred", with_controls(2), false},
        {"zero byte", bytes_of(std::string("abc\0def", 7)), false},
        {"tabs, form feeds, escapes", bytes_of("a\tb\r\n\x0C\x1A\x1B"), true},
        {"UTF-16 LE without mark", utf16_bytes("Some plain words in a file", ByteOrder::LittleEndian, false), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(looks_like_text(c.bytes), c.text);
    }
}
