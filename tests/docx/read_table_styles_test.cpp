/*
 * Checks what reading a styles part makes of table styles, and how a list definition that links to
 * a numbering style gets its levels. Each test puts a style fragment, and for lists a numbering
 * fragment, into a package in memory, reads the whole document and then looks up the style or list
 * it needs. Table-wide formatting ends up in the style's table parts, conditional formatting in
 * regions read through table_style_region_props, and the whole-table region is largely merged into
 * the style itself.
 */
#include "read_fixture.h"

#include "doc/styles/style_sheet.h"
#include "doc/styles/table_style.h"
#include "docx/read/read_docx.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::docx {
namespace {

// Builds a package with an empty paragraph as its body and reads it. The numbering part is added
// just when text for it is given, so the style tests run on a package without one. A failed read
// is reported with its message and yields an empty document instead of ending the test here.
doc::Document read_styles(std::string_view styles, std::string_view numbering = "")
{
    std::vector<test::Related> related = {{"styles", "styles.xml", test::word_part("w:styles", styles)}};
    if (!numbering.empty())
        related.push_back({"numbering", "numbering.xml", test::word_part("w:numbering", numbering)});
    auto doc = read_docx(test::make_word_package("<w:p/>", related));
    EXPECT_TRUE(doc) << (doc ? "" : doc.error().message());
    return doc ? std::move(*doc) : doc::Document{};
}

// The id is fixed to Grid, which is the id the tests look up afterwards. The inner XML follows the
// name directly, so it may hold paragraph, run, table and cell properties as well as conditional
// regions.
std::string table_style(std::string_view inner)
{
    return "<w:style w:type=\"table\" w:styleId=\"Grid\"><w:name w:val=\"Grid\"/>" + std::string(inner) + "</w:style>";
}

// Returns a reference into doc, which must outlive it, so callers keep the document in a local
// variable. A missing id is recorded as a failure, and the static empty style gives the caller
// something valid to refer to.
const doc::Style& style_of(const doc::Document& doc, std::string_view id)
{
    static const doc::Style none;
    const doc::Style* s = doc::style_by_exact_id(*doc.styles, id);
    if (!s)
        ADD_FAILURE() << "no style " << id;
    return s ? *s : none;
}

TEST(ReadTableStyle, TableWideParts)
{
    struct Case {
        std::string name;
        std::string inner;
        std::optional<std::uint32_t> bandSize;
        bool fill;
        bool margins;
        bool borders;
    };
    // A band size of 5000 is cut to 1000, while 1 is kept as an explicit value. The last case sets
    // no band size and must leave it unset rather than give it a default. Fill, margins and
    // borders are checked for presence, not for their values.
    const Case cases[] = {
        {"band size capped", "<w:tblPr><w:tblStyleRowBandSize w:val=\"5000\"/></w:tblPr>", 1000, false, false, false},
        {"band size one", "<w:tblPr><w:tblStyleRowBandSize w:val=\"1\"/></w:tblPr>", 1, false, false, false},
        {"fill, margins and borders",
         "<w:tblPr><w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"DDEEFF\"/>"
         "<w:tblCellMar><w:left w:w=\"108\" w:type=\"dxa\"/></w:tblCellMar>"
         "<w:tblBorders><w:top w:val=\"single\" w:sz=\"4\"/></w:tblBorders></w:tblPr>",
         std::nullopt, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = read_styles(table_style(c.inner));
        const auto& style = style_of(doc, "Grid");
        ASSERT_TRUE(style.table);
        EXPECT_EQ(style.table->bandSize, c.bandSize);
        EXPECT_EQ(style.table->fill.has_value(), c.fill);
        EXPECT_EQ(style.table->cellMargins.has_value(), c.margins);
        EXPECT_EQ(style.table->borders.has_value(), c.borders);
    }
}

TEST(ReadTableStyle, NothingToKeepGivesNoParts)
{
    // Each input leaves the style without table parts at all, not with an empty set of them. A
    // band size of 0 counts as none, the region name is case-sensitive, so firstrow is unknown,
    // and a region without a type cannot be assigned to anything.
    const std::string cases[] = {
        "",
        "<w:tblPr><w:tblStyleRowBandSize w:val=\"0\"/></w:tblPr>",
        "<w:tblStylePr w:type=\"firstrow\"><w:rPr><w:b/></w:rPr></w:tblStylePr>",
        "<w:tblStylePr><w:rPr><w:b/></w:rPr></w:tblStylePr>",
    };
    for (const auto& inner : cases) {
        SCOPED_TRACE(inner);
        auto doc = read_styles(table_style(inner));
        EXPECT_FALSE(style_of(doc, "Grid").table);
    }
}

TEST(ReadTableStyle, ConditionalRegions)
{
    // The three regions differ in what they carry: the first row has paragraph, run and cell
    // formatting, the second band a fill and a border, and the corner cell nothing but an
    // alignment.
    auto doc = read_styles(table_style(
        "<w:tblStylePr w:type=\"firstRow\"><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:rPr><w:b/></w:rPr>"
        "<w:tcPr><w:shd w:val=\"clear\" w:fill=\"112233\"/><w:vAlign w:val=\"bottom\"/></w:tcPr></w:tblStylePr>"
        "<w:tblStylePr w:type=\"band2Horz\"><w:tcPr><w:shd w:val=\"clear\" w:fill=\"445566\"/>"
        "<w:tcBorders><w:bottom w:val=\"single\" w:sz=\"8\"/></w:tcBorders></w:tcPr></w:tblStylePr>"
        "<w:tblStylePr w:type=\"swCell\"><w:tcPr><w:vAlign w:val=\"middle\"/></w:tcPr></w:tblStylePr>"));
    const auto& style = style_of(doc, "Grid");
    ASSERT_TRUE(style.table);
    const auto& parts = *style.table;
    // The first row's fill and character formatting are kept in the header fields of the table
    // parts. Its alignments are read through the region lookup below.
    EXPECT_EQ(parts.headerFill, (doc::Rgb{0x11, 0x22, 0x33}));
    EXPECT_EQ(parts.headerChr.bold, true);
    auto header = doc::table_style_region_props(parts, doc::TableRegion::FirstRow);
    EXPECT_EQ(header.align, doc::ParaAlign::Center);
    EXPECT_EQ(header.vAlign, doc::ContentVAlign::Bottom);
    auto band = doc::table_style_region_props(parts, doc::TableRegion::Band2Horz);
    EXPECT_EQ(band.fill, (doc::Rgb{0x44, 0x55, 0x66}));
    ASSERT_TRUE(band.borders);
    EXPECT_TRUE(band.borders->bottom);
    auto corner = doc::table_style_region_props(parts, doc::TableRegion::SwCell);
    // The value middle is not a known alignment here, and it gives Top instead of leaving the
    // alignment unset.
    EXPECT_EQ(corner.vAlign, doc::ContentVAlign::Top);
}

TEST(ReadTableStyle, WholeTableMergesIntoTheStyle)
{
    // The style and its whole-table region set different properties of the same kinds, so the test
    // shows a merge and not a replacement: spacing after and italic come from the style, centring,
    // spacing before and bold from the region. Both set a fill, and the region's FFFFFF must win
    // over 000000.
    auto doc = read_styles(table_style(
        "<w:pPr><w:spacing w:after=\"0\"/></w:pPr><w:rPr><w:i/></w:rPr>"
        "<w:tblPr><w:shd w:val=\"clear\" w:fill=\"000000\"/></w:tblPr>"
        "<w:tblStylePr w:type=\"wholeTable\"><w:pPr><w:jc w:val=\"center\"/><w:spacing w:before=\"240\"/></w:pPr>"
        "<w:rPr><w:b/></w:rPr><w:tblPr><w:tblBorders><w:left w:val=\"double\" w:sz=\"4\"/></w:tblBorders></w:tblPr>"
        "<w:tcPr><w:shd w:val=\"clear\" w:fill=\"FFFFFF\"/><w:vAlign w:val=\"center\"/></w:tcPr></w:tblStylePr>"));
    const auto& style = style_of(doc, "Grid");
    EXPECT_EQ(style.para.align, doc::ParaAlign::Center);
    EXPECT_TRUE(style.para.spaceBefore);
    // The spacing after is 0 in the XML, yet it counts as set. The check is for presence, so the
    // merge must not lose an explicit zero.
    EXPECT_TRUE(style.para.spaceAfter);
    EXPECT_EQ(style.chr.bold, true);
    EXPECT_EQ(style.chr.italic, true);
    ASSERT_TRUE(style.table);
    EXPECT_EQ(style.table->fill, (doc::Rgb{0xFF, 0xFF, 0xFF}));
    ASSERT_TRUE(style.table->borders);
    EXPECT_TRUE(style.table->borders->left);
    const doc::PartFormat* whole = style.table->regions.get(doc::TableRegion::WholeTable);
    ASSERT_NE(whole, nullptr);
    // After the merge the region keeps just its two alignments. Comparing with an otherwise
    // default PartFormat also proves that fill, borders and bold were not left behind in the
    // region as a second copy. The horizontal alignment is held in both places.
    doc::PartFormat alignments;
    alignments.align = doc::ParaAlign::Center;
    alignments.vAlign = doc::ContentVAlign::Center;
    EXPECT_EQ(*whole, alignments);
}

// Every cell of a table in the style takes the style's vertical alignment: from the style's own cell
// properties, or from its whole-table region, which wins.
TEST(ReadTableStyle, CellVerticalAlignmentOfTheWholeTable)
{
    struct Case {
        std::string name;
        std::string inner;
        std::optional<doc::ContentVAlign> expected;
    };
    // The last case has an alignment in its first-row region alone. It must not leak into the
    // whole table, so the lookup gives no value there.
    const Case cases[] = {
        {"style's cells", "<w:tcPr><w:vAlign w:val=\"center\"/></w:tcPr>", doc::ContentVAlign::Center},
        {"whole-table region over the style's cells",
         "<w:tcPr><w:vAlign w:val=\"center\"/></w:tcPr>"
         "<w:tblStylePr w:type=\"wholeTable\"><w:tcPr><w:vAlign w:val=\"bottom\"/></w:tcPr></w:tblStylePr>",
         doc::ContentVAlign::Bottom},
        {"a header row's own alignment is its region's",
         "<w:tblStylePr w:type=\"firstRow\"><w:tcPr><w:vAlign w:val=\"bottom\"/></w:tcPr></w:tblStylePr>",
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = read_styles(table_style(c.inner));
        const auto& style = style_of(doc, "Grid");
        ASSERT_TRUE(style.table);
        EXPECT_EQ(doc::table_style_region_props(*style.table, doc::TableRegion::WholeTable).vAlign, c.expected);
    }
}

TEST(ReadNumbering, NumberingStyleLinkTakesTheStylesLevels)
{
    auto level = [](std::string_view fmt) {
        return "<w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"" + std::string(fmt) + "\"/></w:lvl>";
    };
    // Each numbering style points at a num, and each num at an abstract list. Outline leads to num
    // 4, whose target varies by case, and Loop leads to num 5, which uses abstract list 1.
    const std::string styles = "<w:style w:type=\"numbering\" w:styleId=\"Outline\"><w:name w:val=\"Outline\"/>"
                               "<w:pPr><w:numPr><w:numId w:val=\"4\"/></w:numPr></w:pPr></w:style>"
                               "<w:style w:type=\"numbering\" w:styleId=\"Loop\"><w:name w:val=\"Loop\"/>"
                               "<w:pPr><w:numPr><w:numId w:val=\"5\"/></w:numPr></w:pPr></w:style>";
    struct Case {
        std::string name;
        std::string link;
        std::uint32_t numAbstract;
        doc::NumFormat expected;
    };
    // Abstract list 1 carries the link and its own lowerLetter level. Through Outline it reaches
    // num 4 and abstract list 2, so it takes upperRoman. Through Loop it arrives back at itself,
    // and with Missing it arrives nowhere; in both cases its own level stays.
    const Case cases[] = {
        {"linked to the style's list", "Outline", 2, doc::NumFormat::UpperRoman},
        {"the style's list points back", "Loop", 1, doc::NumFormat::LowerLetter},
        {"no such style", "Missing", 2, doc::NumFormat::LowerLetter},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string numbering =
            "<w:abstractNum w:abstractNumId=\"1\">" + level("lowerLetter") + "<w:numStyleLink w:val=\"" + c.link +
            "\"/></w:abstractNum>"
            "<w:abstractNum w:abstractNumId=\"2\">" + level("upperRoman") + "</w:abstractNum>"
            "<w:num w:numId=\"4\"><w:abstractNumId w:val=\"" + std::to_string(c.numAbstract) + "\"/></w:num>"
            "<w:num w:numId=\"5\"><w:abstractNumId w:val=\"1\"/></w:num>";
        auto doc = read_styles(styles, numbering);
        const auto& abstracts = doc.numbering->abstracts;
        // The list is searched by id, so the test does not depend on the order in which the reader
        // stores the definitions.
        auto linked = std::find_if(abstracts.begin(), abstracts.end(), [](const doc::AbstractNum& a) { return a.id == 1; });
        ASSERT_NE(linked, abstracts.end());
        ASSERT_FALSE(linked->levels.empty());
        EXPECT_EQ(linked->levels[0].format, c.expected);
    }
}

}
}
