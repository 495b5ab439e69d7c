/*
 * Checks the builder functions that create or normalise document pieces: list level definitions,
 * table rows, paragraphs, filtered text, gradient stops, drawing paths and block lists. The tests
 * build their own input and compare returned values, so they share no state and do not depend on
 * order. In the list tests, kind_of turns a tag and an optional bullet into the kind that
 * default_list_levels expands over a range of levels. Text is UTF-8, which is why several
 * expectations are written as bytes.
 */
#include "doc/edit/builders.h"
#include "doc/model_fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace calvera::doc {
namespace {

ListKind kind_of(ListKind::Tag tag, char32_t bullet = 0) { return ListKind{tag, bullet}; }

TEST(DefaultListLevels, NumberTextsAndFormats)
{
    using T = ListKind::Tag;
    using F = NumFormat;
    struct Case {
        T tag;
        std::size_t level;
        std::string text;
        NumFormat format;
    };
    // Placeholders count from one while levels count from zero, so level 4 gives %5. The Legal tag
    // spells out the whole chain from the top instead: level 2 gives %1.%2.%3. and level 8 gives
    // nine placeholders.
    const std::vector<Case> cases{
        {T::Number, 0, "%1.", F::Decimal},         {T::Number, 4, "%5.", F::LowerLetter},
        {T::NumberedParen, 2, "%3)", F::LowerRoman}, {T::Outline, 0, "%1.", F::UpperRoman},
        {T::Outline, 4, "%5.", F::LowerRoman},     {T::Outline, 5, "%6.", F::Decimal},
        {T::UpperLetter, 3, "%4.", F::UpperLetter}, {T::LowerLetter, 2, "%3)", F::Decimal},
        {T::LowerLetterDot, 1, "%2.", F::LowerRoman}, {T::LowerRoman, 1, "%2.", F::LowerLetter},
        {T::Legal, 2, "%1.%2.%3.", F::Decimal},
        {T::Legal, 8, "%1.%2.%3.%4.%5.%6.%7.%8.%9.", F::Decimal},
    };
    for (const Case& c : cases) {
        // Levels stay below 10, so ten times the tag plus the level is a distinct number that
        // identifies the failing case.
        SCOPED_TRACE(static_cast<int>(c.tag) * 10 + static_cast<int>(c.level));
        const auto levels = default_list_levels(kind_of(c.tag), 0, 9);
        ASSERT_EQ(levels.size(), 9u);
        EXPECT_EQ(levels[c.level].text, c.text);
        EXPECT_EQ(levels[c.level].format, c.format);
        EXPECT_FALSE(levels[c.level].legal);
        EXPECT_TRUE(levels[c.level].restart);
    }
}

TEST(DefaultListLevels, Indents)
{
    const auto numbered = default_list_levels(kind_of(ListKind::Tag::Number), 0, 9);
    const auto legal = default_list_levels(kind_of(ListKind::Tag::Legal), 0, 9);
    for (std::size_t i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        // Numbered levels step by 36, so level 8 sits at 324. Legal levels start at 18 and step by
        // 25, with the hanging part growing by 7, so level 8 has indent 218 and hanging 74.
        EXPECT_FLOAT_EQ(numbered[i].indent, 36.0f * static_cast<float>(i + 1));
        EXPECT_FLOAT_EQ(numbered[i].hanging, 18.0f);
        EXPECT_FLOAT_EQ(legal[i].indent, 18.0f + 25.0f * static_cast<float>(i));
        EXPECT_FLOAT_EQ(legal[i].hanging, 18.0f + 7.0f * static_cast<float>(i));
    }
    // The range is half-open, so 3 to 3 holds no level. Results are indexed from the first level
    // asked for: with 2 to 4, index 0 is level 2.
    EXPECT_TRUE(default_list_levels(kind_of(ListKind::Tag::Number), 3, 3).empty());
    EXPECT_EQ(default_list_levels(kind_of(ListKind::Tag::Number), 2, 4)[0].text, "%3.");
}

TEST(DefaultListLevels, CustomBulletsAndFonts)
{
    // Code point 0x2192 becomes the bytes E2 86 92 at level 0. The deeper levels checked here, 1
    // and 3, get stock bullets instead of the custom one.
    const auto arrow = default_list_levels(kind_of(ListKind::Tag::CustomBullet, 0x2192), 0, 9);
    EXPECT_EQ(arrow[0].text, "\xE2\x86\x92");
    EXPECT_EQ(arrow[0].chr.font, OptStr("Segoe UI Symbol"));
    EXPECT_EQ(arrow[1].text, "\xE2\x97\x8B");
    EXPECT_EQ(arrow[3].text, "\xE2\x80\xA2");
    EXPECT_EQ(arrow[1].chr.font, OptStr("Arial"));
    for (const char32_t plain : {U'-', U'\u2013'}) {
        SCOPED_TRACE(static_cast<std::uint32_t>(plain));
        EXPECT_FALSE(default_list_levels(kind_of(ListKind::Tag::CustomBullet, plain), 0, 1)[0].chr.font.has_value());
    }
}

TEST(Builders, TableRowsAndCells)
{
    // The arguments are row count, column count and cell width. A new cell already holds one
    // block.
    const auto rows = new_table_rows(2, 3, 50);
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_EQ(rows[1].cells.size(), 3u);
    EXPECT_EQ(rows[1].cells[2].props.width, 50.0f);
    EXPECT_EQ(rows[0].cells[0].blocks.size(), 1u);
}

TEST(Builders, ParagraphsFromLines)
{
    // Both trailing carriage returns go, and an empty piece still yields a paragraph, so the
    // number of paragraphs equals the number of pieces.
    const std::vector<std::string_view> pieces{"a\r\r", "b", ""};
    const auto paragraphs = paragraphs_from_lines(pieces);
    ASSERT_EQ(paragraphs.size(), 3u);
    EXPECT_EQ(paragraphs[0].text(), "a");
    EXPECT_EQ(paragraphs[1].text(), "b");
    EXPECT_EQ(paragraphs[2].text(), "");
}

TEST(Builders, TextFilters)
{
    EXPECT_EQ(strip_object_chars("x\xEF\xBF\xBCy"), "xy");
    EXPECT_EQ(strip_object_chars("\xEF\xBF\xBC\xEF\xBF\xBC"), "");
    // Letters outside ASCII count as alphanumeric, so the Arabic word stays while spaces and
    // punctuation go.
    EXPECT_EQ(alphanumeric_chars("Heading 1 (\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A)!"), "Heading1\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A");
    // The limit counts characters, not bytes: two characters are three bytes here. The literal is
    // split because a b right after the escape would be read as another hex digit.
    EXPECT_EQ(take_chars("a\xC3\xB1" "b", 2), "a\xC3\xB1");
    EXPECT_EQ(take_chars("ab", 9), "ab");
}

TEST(Builders, ClampsGradientStops)
{
    // The limit of 2 keeps the first two stops in their given order. Positions are clamped to 0
    // and 100, while a NaN or infinite transparency becomes 0.
    const std::vector<GradStop> stops{{150, {}, std::numeric_limits<float>::quiet_NaN()},
                                      {-5, {}, std::numeric_limits<float>::infinity()},
                                      {50, {}, 20}};
    const auto clamped = clamp_gradient_stops(stops, 2);
    ASSERT_EQ(clamped.size(), 2u);
    EXPECT_EQ(clamped[0].pos, 100.0f);
    EXPECT_EQ(clamped[0].transparency, 0.0f);
    EXPECT_EQ(clamped[1].pos, 0.0f);
    EXPECT_EQ(clamped[1].transparency, 0.0f);
}

TEST(Builders, MapsPathsAndWrapPoints)
{
    FreePath path;
    path.closed = true;
    for (int i = 0; i < 6000; ++i)
        path.pts.push_back({1.0f, 2.0f});
    const std::vector<FreePath> paths{path, path};
    // The first number limits the paths, so one of two survives, and a path is cut at 5000 points.
    // The rest are offset and scale per axis: 10 + 1 * 2 = 12 and 20 + 2 * 3 = 26.
    const auto mapped = transform_free_paths(paths, 1, 10, 2, 20, 3);
    ASSERT_EQ(mapped.size(), 1u);
    EXPECT_EQ(mapped[0].pts.size(), 5000u);
    EXPECT_TRUE(mapped[0].closed);
    EXPECT_EQ(mapped[0].pts[0], (std::array<float, 2>{12, 26}));
    const std::vector<std::array<std::int32_t, 2>> points{{21600, 10800}, {0, 0}};
    // At most one point is taken, and its coordinates are divided by 21600, so 10800 becomes 0.5.
    const auto fractions = wrap_points_to_fractions(points, 1, 21600);
    ASSERT_EQ(fractions.size(), 1u);
    EXPECT_EQ(fractions[0], (std::array<float, 2>{1.0f, 0.5f}));
}

TEST(Builders, DropsEmptyParagraphsKeepsTables)
{
    // A table without rows is kept, since only paragraphs are tested for emptiness.
    BlockList blocks{share_block(Block(new_paragraph())), share_block(Block(paragraph_from_text("x", {}))),
                     share_block(Block(Table{})), share_block(Block(new_paragraph()))};
    const BlockList kept = drop_empty_paragraphs(blocks);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_TRUE(kept[0]->is_paragraph());
    EXPECT_TRUE(kept[1]->is_table());
}

}
}
