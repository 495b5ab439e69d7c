/*
 * Checks the conversion of attribute text to numbers, lengths, switches and colours, and the
 * paragraph and run readers built on them. The value tests pass bare text or a single parsed
 * element and compare the result, with an empty optional standing for text that is refused. Tests
 * that need a theme fill in the ReaderContext by hand before calling the reader, since theme
 * colours, the colour mapping and theme fonts are looked up there.
 */
#include "docx/read/read_props.h"
#include "docx/read/read_values.h"
#include "docx/xml.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace calvera::docx {
namespace {

// The wrapper element declares the w prefix, so that fragments can use it without a declaration of
// their own. The first child is returned by value, because the parsed tree ends with this
// function. Without a first element the result is an empty node.
XmlNode parse(std::string_view xml)
{
    std::string text = "<r xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">" + std::string(xml) + "</r>";
    auto root = parse_xml(text);
    EXPECT_TRUE(root) << text;
    const XmlNode* first = root->children.empty() ? nullptr : root->children.front().element();
    return first ? *first : XmlNode{};
}

TEST(ReadValues, WholeNumbers)
{
    struct Case {
        std::string_view text;
        std::optional<std::int64_t> want;
    };
    // Fractions round to the nearest whole number with halves going away from zero, so 2.5 gives 3
    // and -2.5 gives -3. A number beyond the 64-bit range is clamped to its limit, whereas the
    // very long run of digits is refused altogether. Spaces around the number are accepted,
    // trailing letters are not.
    const Case cases[] = {
        {" 42 ", 42}, {"+7", 7}, {"-0", 0}, {"2.5", 3}, {"-2.5", -3}, {"1e3", 1000}, {"", std::nullopt},
        {"+", std::nullopt}, {"0x10", std::nullopt}, {"12pt", std::nullopt},
        {std::string_view("11111111111111111111111111111111111111111"), std::nullopt},
        {"99999999999999999999", std::numeric_limits<std::int64_t>::max()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(attr_int(c.text), c.want);
    }
}

// The symbol codes and table look masks: leading zeros never count towards the 32 bits.
TEST(ReadValues, HexadecimalWholeNumbers)
{
    struct Case {
        std::string_view text;
        std::optional<std::uint32_t> want;
    };
    // A plus sign is accepted, but a minus sign and an 0x prefix are not. The value 100000000
    // needs 33 bits and is refused rather than cut down.
    const Case cases[] = {
        {"F020", 0xF020}, {" 04a0 ", 0x04A0}, {"+1F", 0x1F}, {"0000000000FFFFFFFF", 0xFFFFFFFF},
        {"100000000", std::nullopt}, {"", std::nullopt}, {"+", std::nullopt}, {"0x10", std::nullopt},
        {"-1", std::nullopt}, {"1G", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(attr_hex_u32(c.text), c.want);
    }
}

TEST(ReadValues, LengthsWithUnits)
{
    struct Case {
        std::string_view text;
        std::optional<float> want;
    };
    // A bare number is divided by the divisor passed below, so 1440 gives 72 points; a number with
    // a unit is converted by that unit instead. Units are case-sensitive, which rules out 12PT.
    // The value -1e9 is clamped to the general range, while 1e40pt is too large for a float and is
    // refused.
    const Case cases[] = {
        {"1440", 72.0f}, {"1in", 72.0f}, {"2.54cm", 72.0f}, {"25.4mm", 72.0f}, {"6pc", 72.0f}, {"96px", 72.0f},
        {"914400emu", 72.0f}, {"72 pt", 72.0f}, {"-1e9", -14400.0f}, {"abc", std::nullopt}, {"1e40pt", std::nullopt},
        {"12PT", std::nullopt}, {"12em", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto got = attr_f64(c.text, 20);
        ASSERT_EQ(got.has_value(), c.want.has_value());
        if (got) {
            EXPECT_NEAR(*got, *c.want, 1e-3);
        }
    }
}

// Whole numbers of up to fifteen digits and longer ones, with signs and leading zeros, read to the
// value the general conversion gives the same text, bit for bit (negative zero included).
TEST(ReadValues, WholeNumbersOfEveryLengthReadAsTheGeneralConversion)
{
    // The list crosses two borders: between fifteen and sixteen digits, and at 9007199254740993,
    // which is 2 to the power 53 plus 1 and the first whole number a double cannot hold.
    const std::string_view texts[] = {
        "0", "-0", "+0", "7", "-567", "+240", "000123", "-0001", "4294967296", "123456789012345", "-999999999999999",
        "1234567890123456", "9007199254740993", "-12345678901234567", "000000000000000000001",
    };
    for (const auto text : texts) {
        SCOPED_TRACE(text);
        const bool negative = text.front() == '-';
        // The sign is taken off first because std::from_chars does not accept a leading plus.
        // Putting the minus back on a double afterwards turns 0 into negative zero, which the sign
        // check below relies on.
        const std::string_view body = negative || text.front() == '+' ? text.substr(1) : text;
        double magnitude = 0;
        std::int64_t whole = 0;
        ASSERT_EQ(std::from_chars(body.data(), body.data() + body.size(), magnitude).ec, std::errc());
        ASSERT_EQ(std::from_chars(body.data(), body.data() + body.size(), whole).ec, std::errc());
        const double want = negative ? -magnitude : magnitude;
        // With a divisor of 1 the long numbers all end at the clamp and would compare equal
        // whatever was read. The large divisor brings many of them back into range:
        // 123456789012345 becomes about 1234.57.
        for (const float divisor : {1.0f, 1e11f}) {
            const auto got = attr_f64(text, divisor);
            ASSERT_TRUE(got.has_value());
            const float narrowed = std::clamp(static_cast<float>(want / divisor), -14400.0f, 14400.0f);
            // The sign bit needs its own check, since 0 and negative zero compare equal.
            EXPECT_EQ(std::signbit(*got), std::signbit(narrowed));
            EXPECT_EQ(*got, narrowed);
        }
        EXPECT_EQ(attr_int(text), negative ? -whole : whole);
    }
    EXPECT_EQ(attr_f64("240", 20), 12.0f);
    EXPECT_EQ(attr_f64("-567", 2), -283.5f);
}

TEST(ReadValues, OnOff)
{
    struct Case {
        std::string_view xml;
        bool want;
    };
    // An element without a value means on, and so does a value that is not recognised, such as no
    // or the empty text. Off is matched in the listed spellings, so FALSE switches off but Off
    // does not.
    const Case cases[] = {
        {"<w:b/>", true}, {"<w:b w:val=\"0\"/>", false}, {"<w:b w:val=\"off\"/>", false},
        {"<w:b w:val=\"false\"/>", false}, {"<w:b w:val=\"FALSE\"/>", false}, {"<w:b w:val=\"Off\"/>", true},
        {"<w:b w:val=\"\"/>", true}, {"<w:b w:val=\"no\"/>", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        EXPECT_EQ(attr_on_off(parse(c.xml)), c.want);
    }
}

TEST(ReadValues, ThemeColourTintAndMapping)
{
    PartTable package;
    ReaderContext ctx(package, doc::Document{});
    // Five colours are set, so accent1 is the last one present at index 4, and accent2 at index 5
    // has no colour to resolve to.
    ctx.themeColors = {{0, 0, 0}, {255, 255, 255}, {1, 1, 1}, {2, 2, 2}, {255, 0, 0}};
    auto node = parse("<w:color w:themeColor=\"text1\"/>");
    EXPECT_EQ(resolve_theme_color(ctx, node, "w:themeColor", "w:themeTint", "w:themeShade"), (doc::Rgb{0, 0, 0}));
    auto accent2 = parse("<w:color w:themeColor=\"accent2\"/>");
    EXPECT_EQ(resolve_theme_color(ctx, accent2, "w:themeColor", "w:themeTint", "w:themeShade"), std::nullopt);
    // A tint of 0x80 on pure red moves its lightness from 0.5 towards white.
    auto tinted = parse("<w:color w:themeColor=\"accent1\" w:themeTint=\"80\"/>");
    // The tint is 128/255, about 0.502. The new lightness is 0.5 * 0.502 + 0.498 = 0.749, which
    // leaves red at 255 and raises green to about 127; the tolerance allows for rounding.
    auto rgb = resolve_theme_color(ctx, tinted, "w:themeColor", "w:themeTint", "w:themeShade");
    ASSERT_TRUE(rgb);
    EXPECT_EQ(rgb->r, 255);
    EXPECT_NEAR(rgb->g, 127, 1);
    // The mapping swaps the first two entries, so the same text1 node now resolves to index 1,
    // white, instead of black.
    ctx.colorMap = std::array<std::uint8_t, 12>{1, 0, 3, 2, 4, 5, 6, 7, 8, 9, 10, 11};
    EXPECT_EQ(resolve_theme_color(ctx, node, "w:themeColor", "w:themeTint", "w:themeShade"), (doc::Rgb{255, 255, 255}));
}

TEST(ReadProps, ParagraphProperties)
{
    PartTable package;
    ReaderContext ctx(package, doc::Document{});
    auto p = read_para_props(ctx, parse("<w:pPr><w:jc w:val=\"both\"/><w:ind w:hanging=\"360\" w:firstLine=\"720\" "
                                        "w:hangingChars=\"0\" w:firstLineChars=\"200\"/>"
                                        "<w:spacing w:before=\"-100\" w:line=\"360\"/><w:numPr><w:ilvl w:val=\"12\"/></w:numPr>"
                                        "<w:framePr w:dropCap=\"drop\" w:lines=\"20\"/></w:pPr>"))
                 .props;
    EXPECT_EQ(p.align, doc::ParaAlign::Justify);
    // A hanging indent wins over a first-line indent and is stored as a negative value: 360 twips
    // give -18. In character units the hanging value is 0, so the first-line value counts, 200
    // hundredths giving 2.
    EXPECT_EQ(p.indentFirst, -18.0f);
    EXPECT_EQ(p.indentFirstChars, 2.0f);
    EXPECT_EQ(p.spaceBefore, 0.0f);
    // Without a line rule the spacing is a multiple in 240ths of a line, so 360 gives 1.5.
    EXPECT_EQ(p.lineSpacing, (doc::LineSpacing{doc::LineRule::Multiple, 1.5f}));
    // The list level is capped at 8. As the XML names no list, the id is the largest 32-bit value,
    // which keeps a level without a list distinguishable from a reference to list 0.
    EXPECT_EQ(p.numbering, (doc::NumRef{4294967295u, 8}));
    EXPECT_EQ(p.dropCap, 10);
    auto unset = read_para_props(ctx, parse("<w:pPr><w:jc/></w:pPr>")).props;
    EXPECT_FALSE(unset.align);
}

TEST(ReadProps, RunProperties)
{
    PartTable package;
    ReaderContext ctx(package, doc::Document{});
    // The slot must be filled before reading, because the theme font is resolved to its name while
    // the run properties are read.
    ctx.themeFonts[static_cast<std::size_t>(ThemeFont::MinorLatin)] = "Aptos";
    auto c = read_props(ctx, parse("<w:rPr><w:b/><w:i w:val=\"0\"/><w:sz w:val=\"5000\"/><w:w w:val=\"150%\"/>"
                                   "<w:color w:val=\"AUTO\"/><w:rFonts w:asciiTheme=\"minorHAnsi\" w:ascii=\"Arial\"/>"
                                   "<w:u/><w:lang w:val=\"ar-SA\" w:bidi=\"ar-SA\"/><w:rtl/></w:rPr>"));
    EXPECT_EQ(c.bold, true);
    EXPECT_EQ(c.italic, false);
    // Sizes are in half points: 5000 would be 2500 points and is capped at 1638.
    EXPECT_EQ(c.size, 1638.0f);
    EXPECT_EQ(c.scale, 150.0f);
    EXPECT_EQ(c.color, doc::Color::automatic());
    // The theme font takes precedence over the plain name Arial. Both attributes are still kept in
    // fontSource, so the origin of the resolved name is not lost.
    EXPECT_EQ(c.font, "Aptos");
    ASSERT_TRUE(c.fontSource);
    EXPECT_EQ(c.fontSource->attrs.size(), 2u);
    EXPECT_EQ(c.underline, doc::UnderlineKind::Single);
    EXPECT_EQ(c.langBidi, "ar-SA");
    EXPECT_EQ(c.rtl, true);
    // A size of 0 and a colour with five digits are treated as not set, so neither replaces an
    // inherited value with a made-up one.
    auto bad = read_props(ctx, parse("<w:rPr><w:sz w:val=\"0\"/><w:color w:val=\"12345\"/></w:rPr>"));
    EXPECT_FALSE(bad.size);
    EXPECT_FALSE(bad.color);
}

TEST(ReadProps, Shading)
{
    PartTable package;
    ReaderContext ctx(package, doc::Document{});
    struct Case {
        std::string_view xml;
        std::optional<doc::Rgb> want;
    };
    // A clear pattern shows its fill and a solid one its foreground colour, so the two cases take
    // their result from different attributes. An automatic fill names no concrete colour and gives
    // none.
    const Case cases[] = {
        {"<w:shd w:val=\"clear\" w:fill=\"FF0000\"/>", doc::Rgb{255, 0, 0}},
        {"<w:shd w:val=\"solid\" w:color=\"00FF00\"/>", doc::Rgb{0, 255, 0}},
        {"<w:shd w:val=\"clear\" w:fill=\"auto\"/>", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        EXPECT_EQ(read_shading(ctx, parse(c.xml)), c.want);
    }
}

}
}
