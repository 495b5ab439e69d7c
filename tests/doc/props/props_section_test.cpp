/*
 * Pins the geometry derived from section settings: text width, column boxes, and the pitch,
 * characters per line and lines per page of the document grid. Most tests run a table of cases,
 * each starting from the default letter section with its text area of 468 by 648 pt and overriding
 * only the fields under test. Settings that are out of range or not a number must come back as
 * bounded results, never as NaN or as zero columns or lines.
 */
#include "doc/section.h"
#include "doc/model_fields.h"

#include <gtest/gtest.h>

#include <limits>

namespace calvera::doc {
namespace {

// Comparisons with NaN are false, so a plain range clamp can let it through. The cases below make
// sure each calculation handles it.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Letter paper with one-inch margins: a 468 pt text width.
SectionProps letter()
{
    // The defaults already describe this page, so the figures expected below depend on the values
    // checked in the next test.
    return SectionProps{};
}

TEST(SectionProps, NewSectionIsLetterPortraitWithOneColumn)
{
    const SectionProps section;
    EXPECT_EQ(section.pageW, 612.0f);
    EXPECT_EQ(section.pageH, 792.0f);
    EXPECT_EQ(section.marginLeft, 72.0f);
    EXPECT_EQ(section.header, 36.0f);
    EXPECT_EQ(section.columns.count, 1u);
    EXPECT_EQ(section.columns.space, 36.0f);
    EXPECT_EQ(section.start, SectionStart::NextPage);
    EXPECT_EQ(section.pageNumFormat, NumFormat::Decimal);
    EXPECT_FALSE(section.pageNumStart.has_value());
    EXPECT_FALSE(section.docGrid.has_value());
    EXPECT_EQ(section.footnotePr, NoteProps{});
}

TEST(SectionProps, ChangeRecordsCopyAndCompareDeeply)
{
    SectionProps old = letter();
    old.landscape = true;
    SectionProps section = letter();
    // The change record holds a whole section of the same type, so copying and comparing have to
    // recurse into it.
    section.fmtChange = PropChange<SectionProps>{3, old};
    SectionProps copy = section;
    EXPECT_EQ(copy, section);
    // Only the copy may change; a shared old record would turn landscape off in the original too.
    copy.fmtChange->old.landscape = false;
    EXPECT_NE(copy, section);
    EXPECT_TRUE(section.fmtChange->old.landscape);
}

TEST(SectionTextWidth, PageLessMarginsAndGutterAtLeast18)
{
    struct Case {
        const char* name;
        float page_w, left, right, gutter;
        float expected;
    };
    // The gutter is taken off like a margin: 612 - 72 - 72 - 36 = 432. Margins of 200 each on a
    // 300 pt page would leave -100, which is raised to 18. An infinite page also falls back to 18
    // and is not treated as very wide.
    const Case cases[] = {
        {"letter", 612, 72, 72, 0, 468},
        {"gutter", 612, 72, 72, 36, 432},
        {"margins wider than the page", 300, 200, 200, 0, 18},
        {"not a number", kNaN, 72, 72, 0, 18},
        {"infinite", kInf, 72, 72, 0, 18},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SectionProps section;
        section.pageW = c.page_w;
        section.marginLeft = c.left;
        section.marginRight = c.right;
        section.gutter = c.gutter;
        EXPECT_EQ(section_text_width(section), c.expected);
    }
}

TEST(SectionColumns, EqualColumnsShareTheWidth)
{
    struct Case {
        const char* name;
        std::uint32_t count;
        float space;
        std::vector<ColumnBox> expected;
    };
    // The gaps come off first and the rest is split evenly: (468 - 36) / 2 = 216, so the second
    // column starts at 216 + 36 = 252. A negative or NaN gap counts as 0, giving two columns of
    // 234.
    const Case cases[] = {
        {"count 0 is one full column", 0, 36, {{0, 468}}},
        {"one", 1, 36, {{0, 468}}},
        {"two", 2, 36, {{0, 216}, {252, 216}}},
        {"three without gap", 3, 0, {{0, 156}, {156, 156}, {312, 156}}},
        {"negative gap counts as 0", 2, -10, {{0, 234}, {234, 234}}},
        {"not-a-number gap counts as 0", 2, kNaN, {{0, 234}, {234, 234}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SectionProps section = letter();
        section.columns.count = c.count;
        section.columns.space = c.space;
        EXPECT_EQ(section_column_widths(section), c.expected);
    }
}

TEST(SectionColumns, AtMost45ColumnsEachAtLeast18Wide)
{
    SectionProps section = letter();
    // 50 columns are cut to 45 before the width is shared out.
    section.columns.count = 50;
    section.columns.space = 0;
    const auto boxes = section_column_widths(section);
    ASSERT_EQ(boxes.size(), 45u);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(boxes[i].width, 18.0f);  // 468 / 45 = 10.4, raised: the columns overflow
        // Here the raised width also sets the positions, so the boxes do not overlap but run to 45
        // * 18 = 810 pt, past the 468 pt of text.
        EXPECT_EQ(boxes[i].x, static_cast<float>(i) * 18.0f);
    }
}

TEST(SectionColumns, ExplicitWidthsWhenOnePairPerColumn)
{
    SectionProps section = letter();
    section.columns.count = 3;
    // Each pair is a width and the gap after it. The second width, 10, is raised to 18, yet the
    // third column still starts at 236 + 10 + 4 = 250, counted from the stated width. The raised
    // box therefore reaches 254 and overlaps the next by 4 pt.
    section.columns.widths = {{200, 36}, {10, 4}, {150, 0}};
    const std::vector<ColumnBox> expected = {{0, 200}, {236, 18}, {250, 150}};
    EXPECT_EQ(section_column_widths(section), expected);
}

TEST(SectionColumns, MismatchedWidthListIsIgnored)
{
    SectionProps section = letter();
    section.columns.count = 2;
    section.columns.space = 36;
    // Three pairs for two columns do not match, so the whole list is dropped and the columns share
    // the width equally.
    section.columns.widths = {{100, 10}, {100, 10}, {100, 10}};
    const std::vector<ColumnBox> expected = {{0, 216}, {252, 216}};
    EXPECT_EQ(section_column_widths(section), expected);
}

TEST(SectionColumns, RightToLeftMirrorsEveryColumn)
{
    SectionProps section = letter();
    section.rtl = true;
    section.columns.count = 2;
    section.columns.space = 36;
    // Each column moves to 468 - x - width while the list keeps its order, so the first column is
    // now the rightmost: 468 - 0 - 216 = 252, then 468 - 252 - 216 = 0.
    const std::vector<ColumnBox> expected = {{468 - 216, 216}, {0, 216}};
    EXPECT_EQ(section_column_widths(section), expected);

    // Two pairs match the count, so the explicit widths take over from the equal split. The second
    // column, at 120 before mirroring, lands at 468 - 120 - 200 = 148.
    section.columns.widths = {{100, 20}, {200, 0}};
    const std::vector<ColumnBox> explicit_expected = {{368, 100}, {148, 200}};
    EXPECT_EQ(section_column_widths(section), explicit_expected);
}

TEST(ParseDocGridType, ExactNamesOnly)
{
    struct Case {
        std::string_view name;
        std::optional<DocGridType> expected;
    };
    // Names are matched with their exact case, and anything else gives no value instead of a
    // default type.
    const Case cases[] = {
        {"default", DocGridType::Default},
        {"lines", DocGridType::Lines},
        {"linesAndChars", DocGridType::LinesAndChars},
        {"snapToChars", DocGridType::SnapToChars},
        {"Lines", std::nullopt},
        {"linesandchars", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        EXPECT_EQ(parse_doc_grid_type(c.name), c.expected);
    }
}

TEST(DocGridCharPitch, OnlyForCharacterGrids)
{
    struct Case {
        const char* name;
        std::optional<DocGrid> grid;
        float size;
        std::optional<float> expected;
    };
    // A char space of 4096 adds one point to the text size, so 12 becomes 13, and -2048 takes off
    // half a point. The sum is then held between 1 and 1584. Grids of type Lines or Default have
    // no character pitch, even when they carry a char space.
    const Case cases[] = {
        {"no grid", std::nullopt, 12, std::nullopt},
        {"lines only", DocGrid{DocGridType::Lines, 18, 4096}, 12, std::nullopt},
        {"default", DocGrid{DocGridType::Default, 18, 4096}, 12, std::nullopt},
        {"lines and chars", DocGrid{DocGridType::LinesAndChars, 18, 4096}, 12, 13.0f},
        {"snap to chars, condensed", DocGrid{DocGridType::SnapToChars, 18, -2048}, 12, 11.5f},
        {"size 0 counts as 1", DocGrid{DocGridType::SnapToChars, 18, 0}, 0, 1.0f},
        {"size not a number counts as 10.5", DocGrid{DocGridType::SnapToChars, 18, 0}, kNaN, 10.5f},
        {"char space limited", DocGrid{DocGridType::SnapToChars, 18, 8000000}, 12, 1584.0f},
        {"negative limited to 1", DocGrid{DocGridType::SnapToChars, 18, -8000000}, 12, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SectionProps section = letter();
        section.docGrid = c.grid;
        EXPECT_EQ(doc_grid_char_pitch(section, c.size), c.expected);
    }
}

TEST(DocGridCharsPerLine, TextWidthOverPitch)
{
    struct Case {
        const char* name;
        std::optional<DocGrid> grid;
        float size;
        std::uint32_t expected;
    };
    // Unlike the character pitch above, this count exists without a grid and applies the char
    // space to a grid of lines too. Partial characters are dropped, so 468 / 10.5 = 44.57 gives
    // 44. The last case divides to about 35.9996 and still counts as 36, so float error does not
    // lose a character. The result is at least 1.
    const Case cases[] = {
        {"no grid", std::nullopt, 12, 39},                                    // 468 / 12
        {"grid of lines adds char space", DocGrid{DocGridType::Lines, 18, 4096}, 12, 36},  // 468 / 13
        {"size not a number", std::nullopt, kNaN, 44},                        // 468 / 10.5
        {"size 0", std::nullopt, 0, 468},
        {"huge char space", DocGrid{DocGridType::Lines, 18, 8000000}, 12, 1},  // 468 / 1584
        {"hair below a whole number", std::nullopt, 468.0f / 36.0f * 1.00001f, 36},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SectionProps section = letter();
        section.docGrid = c.grid;
        EXPECT_EQ(doc_grid_chars_per_line(section, c.size), c.expected);
    }
}

TEST(DocGridLinesPerPage, TextHeightOverLinePitch)
{
    struct Case {
        const char* name;
        std::optional<DocGrid> grid;
        float page_h;
        std::uint32_t expected;
    };
    // The text height is 792 - 144 = 648, so the default pitch of 18 gives 36 lines and a pitch of
    // 24 gives 27. A quotient of 35.9995 counts as 36. The pitch is held between 1 and 1584, and
    // NaN falls back to 18. A page with no text height left still holds one line.
    const Case cases[] = {
        {"no grid pitches 18", std::nullopt, 792, 36},
        {"grid pitch", DocGrid{DocGridType::Lines, 24, 0}, 792, 27},
        {"hair below a whole number", DocGrid{DocGridType::Lines, 648.0f / 35.9995f, 0}, 792, 36},
        {"pitch not a number", DocGrid{DocGridType::Lines, kNaN, 0}, 792, 36},
        {"pitch 0 limited to 1", DocGrid{DocGridType::Lines, 0, 0}, 792, 648},
        {"pitch limited to 1584", DocGrid{DocGridType::Lines, 5000, 0}, 792, 1},
        {"margins taller than the page", std::nullopt, 100, 1},
        {"page height not a number", std::nullopt, kNaN, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SectionProps section = letter();
        section.docGrid = c.grid;
        section.pageH = c.page_h;
        EXPECT_EQ(doc_grid_lines_per_page(section), c.expected);
    }
}

}
}
