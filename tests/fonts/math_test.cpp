/*
 * Checks the reading of OpenType MATH tables and the choice of a face for mathematics. The parser
 * tests build a table word by word, then cut it short or overwrite single fields to see which
 * faults refuse the whole table and which only leave values at their defaults. The offsets written
 * are sums of the sizes of what comes before, so a field added to the builder moves the ones after
 * it. The last test asks databases with and without system fonts for a math face, and skips its
 * second half where the needed font is not installed.
 */
#include "fonts/math.h"

#include "fixtures.h"
#include "fonts/font_db.h"
#include "fonts/font_files.h"
#include "fonts/glyphs.h"
#include "fonts/resolve.h"

#include <gtest/gtest.h>

namespace calvera::fonts {
namespace {

// Font files store numbers high byte first: 0x1234 is written as 0x12, 0x34.
void push16(std::vector<std::uint8_t>& d, std::uint16_t v)
{
    d.push_back(std::uint8_t(v >> 8));
    d.push_back(std::uint8_t(v));
}

// A MATH table: the header, MathConstants with value i = i + 1, and one vertical construction for
// glyph 42 with the given numbers of variants and assembly parts.
std::vector<std::uint8_t> math_table(std::uint16_t version, std::size_t variants, std::size_t parts)
{
    std::vector<std::uint8_t> t;
    push16(t, version);
    push16(t, 0);
    // The header is five 16-bit words, so the constants start right behind it at byte 10.
    push16(t, 10);  // MathConstants
    push16(t, 0);   // no MathGlyphInfo
    push16(t, 0);   // MathVariants, set below
    // These four plain values, 8 bytes in all, come before the constants that are stored as
    // records.
    push16(t, 70);
    push16(t, 50);
    push16(t, 1300);
    push16(t, 1200);
    // Each record is a value and an offset to a device table, 4 bytes together; offset 0 means no
    // device table.
    for (std::size_t i = 0; i < kMathConstantCount; ++i) {
        push16(t, std::uint16_t(i + 1));
        push16(t, 0);
    }
    push16(t, 55);  // radicalDegreeBottomRaisePercent
    std::size_t v = t.size();
    // Byte 8 holds the MathVariants offset, which is known only now that the constants are
    // written.
    fixtures::put16(t, 8, std::uint16_t(v));
    push16(t, 7);   // minConnectorOverlap
    // Six words make up the start of MathVariants, so the coverage table lies at byte 12. That
    // table has three words, which puts the construction at 18. Both offsets count from v.
    push16(t, 12);  // vertical coverage, from the MathVariants start
    push16(t, 0);
    push16(t, 1);
    push16(t, 0);
    push16(t, 18);  // the construction
    push16(t, 1);   // coverage format 1: glyph 42
    push16(t, 1);
    push16(t, 42);
    std::size_t h = t.size();
    EXPECT_EQ(h - v, 18u);
    // The offset counts from the construction's start: 4 bytes for its two leading words and 4 for
    // each variant. With 300 variants the assembly starts at 1204.
    push16(t, std::uint16_t(4 + 4 * variants));  // the assembly, after the variants
    push16(t, std::uint16_t(variants));
    // Variant k is glyph 100 + k with an advance of 10 * k, so variant 1 reads back as {101, 10}.
    for (std::size_t k = 0; k < variants; ++k) {
        push16(t, std::uint16_t(100 + k));
        push16(t, std::uint16_t(10 * k));
    }
    // The assembly's italics correction, a value and a device offset, both zero.
    push16(t, 0);
    push16(t, 0);
    push16(t, std::uint16_t(parts));
    for (std::size_t k = 0; k < parts; ++k) {
        // A part is its glyph, start connector, end connector, full advance and flags. The lowest
        // flag bit marks an extender, so odd parts are extenders and part 1 reads back as {501, 1,
        // 2, 3, true}.
        for (std::uint16_t f : {std::uint16_t(500 + k), std::uint16_t(1), std::uint16_t(2), std::uint16_t(3),
                                std::uint16_t(k % 2)})
            push16(t, f);
    }
    return t;
}

TEST(MathTable, ParsesConstantsAndConstructionsWithinTheirLimits)
{
    // Asks for 300 variants and 80 parts; the parser keeps only the first kMaxMathVariants and
    // kMaxMathParts of them.
    auto m = parse_math_table(math_table(1, 300, 80));
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->script_percent_scale_down, 70);
    EXPECT_EQ(m->script_script_percent_scale_down, 50);
    EXPECT_EQ(m->delimited_sub_formula_min_height, 1300);
    EXPECT_EQ(m->display_operator_min_height, 1200);
    EXPECT_EQ(m->constants[0], 1);
    EXPECT_EQ(m->constants[50], 51);
    EXPECT_EQ(m->radical_degree_bottom_raise_percent, 55);
    EXPECT_EQ(m->min_connector_overlap, 7);
    ASSERT_EQ(m->vertical_constructions.count(42), 1u);
    const auto& c = m->vertical_constructions.at(42);
    ASSERT_EQ(c.variants.size(), kMaxMathVariants);
    EXPECT_EQ(c.variants[1], (GlyphVariant{101, 10}));
    ASSERT_EQ(c.parts.size(), kMaxMathParts);
    EXPECT_EQ(c.parts[1], (GlyphPart{501, 1, 2, 3, true}));
    EXPECT_TRUE(m->horizontal_constructions.empty());
    EXPECT_TRUE(m->italic_corrections.empty());
}

TEST(MathTable, RefusesOtherVersionsAndCutsShortTables)
{
    EXPECT_FALSE(parse_math_table(math_table(2, 1, 1)).has_value());
    auto no_constants = math_table(1, 1, 1);
    // Byte 4 holds the MathConstants offset. With 0 there are no constants, and the table is
    // refused.
    fixtures::put16(no_constants, 4, 0);
    EXPECT_FALSE(parse_math_table(no_constants).has_value());
    EXPECT_FALSE(parse_math_table(std::vector<std::uint8_t>{0, 1}).has_value());

    // MathConstants cut after 100 bytes: values past the cut are 0 and the radical percent is 60.
    auto full = math_table(1, 1, 1);
    // Of the 100 bytes kept after the header, 8 are the leading plain values. The other 92 hold 23
    // whole records, so constants[22] is the last one read and constants[23] stays 0.
    std::vector<std::uint8_t> cut(full.begin(), full.begin() + 110);
    // The variants lay past the cut, so their offset is cleared to say there are none.
    fixtures::put16(cut, 8, 0);
    auto m = parse_math_table(cut);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->constants[22], 23);
    EXPECT_EQ(m->constants[23], 0);
    EXPECT_EQ(m->radical_degree_bottom_raise_percent, 60);
    EXPECT_TRUE(m->vertical_constructions.empty());
}

TEST(MathTable, CoverageRangesLeaveGaps)
{
    std::vector<std::uint8_t> t;
    push16(t, 2);
    push16(t, 2);
    // Each range is a first glyph, a last glyph and the coverage index of the first. Glyphs 100 to
    // 102 take indices 5 to 7, indices 0 to 4 are left as gaps, and the backward range 90 to 80
    // adds nothing.
    for (std::uint16_t f : {100, 102, 5, 90, 80, 0})  // the second range ends before it starts
        push16(t, f);
    auto cov = parse_coverage(t, 0);
    ASSERT_EQ(cov.size(), 8u);
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(cov[i], kNoCoverageGlyph);
    EXPECT_EQ(cov[5], 100u);
    EXPECT_EQ(cov[7], 102u);
    // The table is 16 bytes long, so offset 100 lies outside it and gives an empty coverage.
    EXPECT_TRUE(parse_coverage(t, 100).empty());
}

TEST(MathFace, FirstInstalledMathFamilyOrTheResolution)
{
    auto db = open_font_db({});
    // No math face among the built-ins: the requested family's resolution without data.
    auto none = math_face(*db, "Cambria Math");
    ASSERT_NE(none.face, nullptr);
    EXPECT_EQ(none.face->family, "Source Serif 4");
    EXPECT_EQ(none.math, nullptr);
    EXPECT_EQ(math_data(*none.face), nullptr);

    auto system = open_font_db(font_directories());
    if (!family_installed(*system, "DejaVu Math TeX Gyre"))
        GTEST_SKIP() << "DejaVu Math TeX Gyre is not installed";
    // Latin Modern Math stands before DejaVu in the list of math families.
    const std::string_view first =
        family_installed(*system, "Latin Modern Math") ? "Latin Modern Math" : "DejaVu Math TeX Gyre";
    // A request for an installed math family gets that family. Other names, whether a math font's
    // or not, get the first installed one of the list.
    for (std::string_view request : {"Cambria Math", "Calibri", "DejaVu Math TeX Gyre"}) {
        SCOPED_TRACE(request);
        auto r = math_face(*system, request);
        ASSERT_NE(r.face, nullptr);
        EXPECT_EQ(r.face->family, request == "DejaVu Math TeX Gyre" ? request : first);
        ASSERT_NE(r.math, nullptr);
        EXPECT_GT(r.math->script_percent_scale_down, 0);
        EXPECT_GT(r.math->constants[1], 0);  // axisHeight
        EXPECT_FALSE(r.math->italic_corrections.empty());
        std::uint32_t paren = glyph_for_char(*r.face, '(');
        ASSERT_EQ(r.math->vertical_constructions.count(paren), 1u);
        EXPECT_GT(r.math->vertical_constructions.at(paren).variants.size(), 1u);
        // Asking again gives the very same parsed data, not an equal copy.
        EXPECT_EQ(math_face(*system, request).math, r.math);
    }
}

}
}
