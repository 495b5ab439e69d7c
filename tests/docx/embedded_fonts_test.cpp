/*
 * Tests reading embedded fonts out of the parts a document keeps. A helper builds a document
 * holding a font table, numbered font parts and the record of their content types and
 * relationships; each test then varies the table's markup and checks the returned fonts. Keys are
 * checked against expected bytes worked out by hand, while the skipping and limit tests also check
 * the warnings, which a collector declared before the read gathers.
 */
#include "docx/package/embedded_fonts.h"

#include "doc/construct.h"
#include "docx/package/kept_parts.h"
#include "docx/warnings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::docx {
namespace {

constexpr std::string_view kRelFont = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/font";

// Bytes run 1, 2, 3 and so on, so up to 255 bytes they are all different and non-zero, and a byte
// changed at the wrong position shows.
std::vector<std::uint8_t> pattern(std::size_t n)
{
    std::vector<std::uint8_t> out(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<std::uint8_t>(i + 1);
    return out;
}

// A document whose kept parts hold a font table with these font children, and font parts
// "word/fonts/fontN.odttf" related as rIdN.
doc::Document with_font_table(const std::string& fonts, std::size_t parts, std::size_t part_size = 40)
{
    doc::Document document = doc::new_document();
    auto& kept = document.passthrough.make_mut();
    const std::string table = "<w:fonts xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                              "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">" +
                              fonts + "</w:fonts>";
    kept.insert_or_assign("word/fontTable.xml", base::make_bytes(std::vector<std::uint8_t>(table.begin(), table.end())));
    KeptParts registry;
    // This reference stays in use while the loop adds further entries to `registry`, so KeptParts
    // has to be a container whose references survive insertion.
    auto& entry = registry["word/fontTable.xml"];
    entry.contentType = "application/vnd.openxmlformats-officedocument.wordprocessingml.fontTable+xml";
    for (std::size_t i = 1; i <= parts; ++i) {
        const std::string name = "word/fonts/font" + std::to_string(i) + ".odttf";
        entry.rels.push_back({"rId" + std::to_string(i), std::string(kRelFont), name, false});
        registry[name].contentType = "application/vnd.openxmlformats-officedocument.obfuscatedFont";
        kept.insert_or_assign(name, base::make_bytes(pattern(part_size)));
    }
    // An external relationship with no kept bytes behind it, present in every table so that a test
    // can point an element at it.
    entry.rels.push_back({"rIdOut", std::string(kRelFont), "http://example.com/font.ttf", true});
    // The record is made from the registry as it stands, so it has to come after the last part and
    // relationship is added.
    const std::string record = embedded_parts_manifest(registry);
    kept.insert_or_assign(std::string(kEmbeddedPartsKey),
                          base::make_bytes(std::vector<std::uint8_t>(record.begin(), record.end())));
    return document;
}

// An empty key leaves the attribute out altogether, which is a different case from a key made of
// zeros.
std::string embed(std::string_view element, std::string_view id, std::string_view key = "")
{
    std::string out = "<w:" + std::string(element) + " r:id=\"" + std::string(id) + "\"";
    if (!key.empty())
        out += " w:fontKey=\"" + std::string(key) + "\"";
    return out + "/>";
}

TEST(EmbeddedFonts, UndoesTheObfuscationInKeyByteOrder)
{
    const auto plain = pattern(40);
    struct Case {
        const char* label;
        std::string key;
        std::size_t part_size;
        std::vector<std::uint8_t> expected;
    };
    // The key's 16 bytes are XORed in reverse order over bytes 0 to 15 and again over 16 to 31.
    // With the pattern, byte 15 goes from 16 to 239 and byte 0 from 1 to 0; the zero pairs of the
    // key change nothing.
    auto flipped = plain;
    // The first pair as written ("FF") applies to bytes 15 and 31, the last ("01") to bytes 0 and 16.
    flipped[15] ^= 0xFF;
    flipped[31] ^= 0xFF;
    flipped[0] ^= 0x01;
    flipped[16] ^= 0x01;
    const Case cases[] = {
        {"no key", "", 40, plain},
        {"zero key", "{00000000-0000-0000-0000-000000000000}", 40, plain},
        {"braced GUID", "{FF000000-0000-0000-0000-000000000001}", 40, flipped},
        {"bare digits, lower case", "ff000000000000000000000000000001", 40, flipped},
        {"short part", "{FF000000-0000-0000-0000-000000000001}", 10,
         [&] {
             // In a part of 10 bytes only position 0 meets a non-zero key byte. Position 15 lies
             // past the end and must be left alone.
             auto v = pattern(10);
             v[0] ^= 0x01;
             return v;
         }()},
        {"empty part", "{FF000000-0000-0000-0000-000000000001}", 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto document = with_font_table("<w:font w:name=\"A\">" + embed("embedRegular", "rId1", c.key) + "</w:font>",
                                              1, c.part_size);
        const auto fonts = read_embedded_fonts(document);
        // The empty part counts as well: it yields one font without bytes and is not skipped.
        ASSERT_EQ(fonts.size(), 1U);
        EXPECT_EQ(fonts[0], c.expected);
    }
}

TEST(EmbeddedFonts, SkipsWhatItCannotFindOrRead)
{
    CollectedWarnings warnings;
    // The first four elements are the valid ones, and three of them reuse rId1. After them come an
    // element of another name, an id with no relationship, the external one, and three bad keys:
    // 31 digits, 33 digits, and 32 with a G among them.
    const std::string fonts = "<w:font w:name=\"A\">" + embed("embedRegular", "rId1") + embed("embedBold", "rId2") +
                              embed("embedItalic", "rId1") + embed("embedBoldItalic", "rId1") + "<w:other r:id=\"rId1\"/>" +
                              embed("embedRegular", "rIdNone") + embed("embedRegular", "rIdOut") +
                              embed("embedRegular", "rId1", "{0000000-0000-0000-0000-000000000000}") +
                              embed("embedRegular", "rId1", "{000000000-0000-0000-0000-000000000000}") +
                              embed("embedRegular", "rId1", "{0000000G-0000-0000-0000-000000000000}") + "</w:font>";
    const auto found = read_embedded_fonts(with_font_table(fonts, 2));
    EXPECT_EQ(found.size(), 4U);  // all four embedding elements of the font, none of the rest
    const auto lines = warnings.take();
    // The three warnings match the three bad keys; the unknown element, the unrelated id and the
    // external target are passed over silently.
    ASSERT_EQ(lines.size(), 3U);
    EXPECT_EQ(lines[0], "docx: embedded font word/fonts/font1.odttf has an unreadable key "
                        "{0000000-0000-0000-0000-000000000000}");
    EXPECT_TRUE(read_embedded_fonts(doc::new_document()).empty());
}

TEST(EmbeddedFonts, StopsAtSixtyFour)
{
    // Exactly 64 load without a warning, and the 65th brings one warning and no font. All elements
    // name the same part, so the limit counts embedding elements and not distinct files.
    for (const std::size_t count : {std::size_t{64}, std::size_t{65}}) {
        SCOPED_TRACE(count);
        CollectedWarnings warnings;
        std::string fonts;
        for (std::size_t i = 0; i < count; ++i)
            fonts += "<w:font w:name=\"F\">" + embed("embedRegular", "rId1") + "</w:font>";
        EXPECT_EQ(read_embedded_fonts(with_font_table(fonts, 1)).size(), 64U);
        const auto lines = warnings.take();
        if (count == 64)
            EXPECT_TRUE(lines.empty());
        else
            EXPECT_EQ(lines, std::vector<std::string>{"docx: more than 64 embedded fonts; the rest are not loaded"});
    }
}

}
}
