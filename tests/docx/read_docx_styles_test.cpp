/*
 * Packs short WordprocessingML literals into an in-memory package with make_docx, reads it back
 * and compares the resulting document model with expected values. The cases cover style sheets,
 * numbering definitions and tables. Styles and numbering travel as extra parts beside the body
 * XML, so a test can pair a body with the definitions it refers to. Many expectations hinge on
 * units: the files use half-points, twips or fiftieths of a percent, the model points and
 * percentages.
 */
#include "read_docx_fixtures.h"

#include "doc/construct.h"
#include "doc/paragraph.h"
#include "doc/styles/style_sheet.h"
#include "docx/read/read_docx.h"
#include "read_fixture.h"
#include "test_package.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::docx {
namespace {

using namespace read_docx_fixtures;

TEST(ReadDocx, StylesWithBasedOn)
{
    std::string styles = part_xml("w:styles",
        "<w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val=\"22\"/></w:rPr></w:rPrDefault></w:docDefaults>"
        "<w:style w:type=\"paragraph\" w:styleId=\"Base\" w:customStyle=\"1\"><w:name w:val=\"Base\"/>"
        "<w:pPr><w:numPr><w:numId w:val=\"5\"/></w:numPr></w:pPr><w:rPr><w:b/></w:rPr></w:style>"
        "<w:style w:type=\"paragraph\" w:styleId=\"Child\"><w:name w:val=\"Child style\"/><w:basedOn w:val=\"Base\"/>"
        "<w:next w:val=\"Base\"/><w:rPr><w:i/></w:rPr></w:style>"
        "<w:style w:type=\"character\" w:styleId=\"Strong\"><w:name w:val=\"Strong\"/><w:rPr><w:b/></w:rPr></w:style>");
    // Neither paragraph gives a w:numId, just a level. The first names Child, which has no
    // numbering itself but is based on Base with list 5, so it comes out as list 5, level 2.
    auto doc = test::read_package_ok(make_docx("<w:p><w:pPr><w:pStyle w:val=\"Child\"/><w:numPr><w:ilvl w:val=\"2\"/></w:numPr></w:pPr>"
                                 "<w:r><w:rPr><w:rStyle w:val=\"Strong\"/></w:rPr><w:t>x</w:t></w:r></w:p>"
                                 "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"1\"/></w:numPr></w:pPr></w:p>",
                                 {{"styles", "styles.xml", styles}}));
    const doc::Style* child = doc::style_by_exact_id(*doc.styles, "Child");
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->name, "Child style");
    EXPECT_EQ(child->basedOn, "Base");
    EXPECT_EQ(child->next, "Base");
    EXPECT_EQ(child->chr.italic, true);
    const doc::Style* base = doc::style_by_exact_id(*doc.styles, "Base");
    ASSERT_NE(base, nullptr);
    EXPECT_FALSE(base->builtin);
    // w:sz counts half-points, so 22 in the document defaults becomes 11 points.
    EXPECT_EQ(doc.styles->defaultChr.size, 11.0f);
    const auto& p = para(doc.body, 0);
    EXPECT_EQ(p.props().style, "Child");
    // A level-only list reference takes its list from the style chain.
    EXPECT_EQ(p.props().numbering, (doc::NumRef{5, 2}));
    EXPECT_EQ(p.runs()[0].props->style, "Strong");
    // With no style named and no default paragraph style in the sheet, nothing supplies a list for
    // level 1, so the reference is dropped rather than kept half filled.
    EXPECT_FALSE(para(doc.body, 1).props().numbering);
}

TEST(ReadDocx, StyleIdsNamesAndDefaults)
{
    // Five definitions go in and four styles come out. The first definition of H1 wins over the
    // second, and Self loses a basedOn that points at itself, as following it would go round in a
    // circle.
    std::string styles = part_xml("w:styles",
        "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Standard\"><w:name w:val=\"Standard\"/><w:qFormat/></w:style>"
        "<w:style w:type=\"paragraph\" w:styleId=\"H1\"><w:name w:val=\"heading 1\"/><w:basedOn w:val=\"Standard\"/></w:style>"
        "<w:style w:type=\"paragraph\" w:styleId=\"H1\"><w:name w:val=\"second definition\"/></w:style>"
        "<w:style w:type=\"paragraph\" w:styleId=\"Self\"><w:name w:val=\"heading 12\"/><w:basedOn w:val=\"Self\"/></w:style>"
        "<w:style w:type=\"character\" w:styleId=\"Cap\"><w:name w:val=\"caption\"/></w:style>");
    auto doc = test::read_package_ok(make_docx("<w:p><w:pPr><w:pStyle w:val=\"Standard\"/></w:pPr></w:p>", {{"styles", "styles.xml", styles}}));
    struct Case {
        std::string id;
        std::string name;
        std::optional<std::string> based_on;
    };
    // The default paragraph style is filed under the id Normal though the file calls it Standard,
    // and references follow: H1 ends up based on Normal. Known names get their capitalised form,
    // while "heading 12" matches no built-in heading and stays as written.
    const Case cases[] = {
        {"Normal", "Standard", std::nullopt},
        {"H1", "Heading 1", "Normal"},
        {"Self", "heading 12", std::nullopt},
        {"Cap", "Caption", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const doc::Style* style = doc::style_by_exact_id(*doc.styles, c.id);
        ASSERT_NE(style, nullptr);
        EXPECT_EQ(style->name, c.name);
        EXPECT_EQ(style->basedOn.has_value(), c.based_on.has_value());
        if (c.based_on) {
            EXPECT_EQ(style->basedOn, *c.based_on);
        }
    }
    // One style marked for the gallery keeps the built-in quick styles out.
    EXPECT_EQ(doc.styles->styles.size(), 4u);
    // This sheet has no w:docDefaults, so 10 points is the fallback size.
    EXPECT_EQ(doc.styles->defaultChr.size, 10.0f);
    EXPECT_FALSE(doc.styles->defaultParaPresent);
    EXPECT_EQ(para(doc.body, 0).props().style, "Normal");
}

TEST(ReadDocx, UnreadableStylesKeepTheNewDocumentStyles)
{
    // The styles part breaks off inside its root tag. Reading must still succeed, with the damaged
    // part giving way to the default style sheet.
    auto doc = test::read_package_ok(make_docx("<w:p/>", {{"styles", "styles.xml", "<w:styles"}}));
    EXPECT_EQ(*doc.styles, *doc::new_document().styles);
}

TEST(ReadDocx, NumberingWithOverrides)
{
    // Instance 7 changes abstract list 3 in two ways: level 0 keeps its format and just restarts
    // at 4, while level 1 is replaced whole, from a bullet to a decimal. Both changes are recorded
    // on the instance, and the abstract definition stays as written.
    std::string numbering = part_xml("w:numbering",
        "<w:abstractNum w:abstractNumId=\"3\"><w:multiLevelType w:val=\"multilevel\"/>"
        "<w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"upperRoman\"/><w:lvlText w:val=\"%1)\"/>"
        "<w:lvlJc w:val=\"right\"/><w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr></w:lvl>"
        "<w:lvl w:ilvl=\"1\"><w:numFmt w:val=\"bullet\"/><w:lvlText w:val=\"•\"/><w:suff w:val=\"space\"/></w:lvl></w:abstractNum>"
        "<w:num w:numId=\"7\"><w:abstractNumId w:val=\"3\"/><w:lvlOverride w:ilvl=\"0\"><w:startOverride w:val=\"4\"/></w:lvlOverride>"
        "<w:lvlOverride w:ilvl=\"1\"><w:lvl w:ilvl=\"1\"><w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%2.\"/></w:lvl></w:lvlOverride></w:num>");
    auto doc = test::read_package_ok(make_docx("<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"7\"/></w:numPr></w:pPr></w:p>",
                                 {{"numbering", "numbering.xml", numbering}}));
    ASSERT_EQ(doc.numbering->abstracts.size(), 1u);
    const auto& abs = doc.numbering->abstracts[0];
    EXPECT_EQ(abs.id, 3u);
    // The file defines levels 0 and 1, yet the list is filled up to nine entries.
    ASSERT_EQ(abs.levels.size(), 9u);
    EXPECT_EQ(abs.levels[0].format, doc::NumFormat::UpperRoman);
    EXPECT_EQ(abs.levels[0].text, "%1)");
    EXPECT_EQ(abs.levels[0].align, doc::ParaAlign::Right);
    // Twips are twentieths of a point: 720 / 20 = 36 and 360 / 20 = 18.
    EXPECT_EQ(abs.levels[0].indent, 36.0f);
    EXPECT_EQ(abs.levels[0].hanging, 18.0f);
    EXPECT_EQ(abs.levels[1].suffix, doc::LevelSuffix::Space);
    ASSERT_EQ(doc.numbering->nums.size(), 1u);
    const auto& num = doc.numbering->nums[0];
    EXPECT_EQ(num.abstractId, 3u);
    ASSERT_EQ(num.startOverrides.size(), 1u);
    EXPECT_EQ(num.startOverrides[0], (std::pair<std::uint8_t, std::uint32_t>{0, 4}));
    ASSERT_EQ(num.levelOverrides.size(), 1u);
    EXPECT_EQ(num.levelOverrides[0].second.text, "%2.");
    EXPECT_EQ(para(doc.body, 0).props().numbering, (doc::NumRef{7, 0}));
}

TEST(ReadDocx, TablesWithSpansAndVerticalMerges)
{
    // Row one has two cells over three columns, since its first cell spans two. Row two has three
    // cells, the middle one holding a nested table. The third column is one vertical merge that
    // begins in row one.
    auto doc = test::read_package_ok(make_docx(
        "<w:tbl><w:tblPr><w:tblW w:w=\"5000\" w:type=\"pct\"/><w:tblBorders><w:top w:val=\"single\" w:sz=\"8\"/></w:tblBorders></w:tblPr>"
        "<w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"1000\"/></w:tblGrid>"
        "<w:tr><w:trPr><w:tblHeader/></w:trPr><w:tc><w:tcPr><w:gridSpan w:val=\"2\"/></w:tcPr><w:p><w:r><w:t>wide</w:t></w:r></w:p></w:tc>"
        "<w:tc><w:tcPr><w:vMerge w:val=\"restart\"/><w:shd w:fill=\"FFFF00\"/></w:tcPr><w:p><w:r><w:t>tall</w:t></w:r></w:p></w:tc></w:tr>"
        "<w:tr><w:tc><w:p><w:r><w:t>a</w:t></w:r></w:p></w:tc><w:tc><w:tbl><w:tr><w:tc><w:p><w:r><w:t>inner</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
        "<w:p/></w:tc><w:tc><w:tcPr><w:vMerge/></w:tcPr><w:p/></w:tc></w:tr></w:tbl>"));
    ASSERT_GE(doc.body.size(), 2u);  // the body gains a final paragraph after the table
    const doc::Table* t = doc.body[0]->table();
    ASSERT_NE(t, nullptr);
    // A pct width is in fiftieths of a percent, so 5000 is 100. The border size below is in
    // eighths of a point, so 8 is 1.
    EXPECT_EQ(t->props.widthPct, 100.0f);
    ASSERT_TRUE(t->props.borders);
    EXPECT_EQ(t->props.borders->top->width, 1.0f);
    EXPECT_EQ(t->grid, (std::vector<float>{100, 100, 50}));
    ASSERT_EQ(t->rows.size(), 2u);
    EXPECT_TRUE(t->rows[0].props.header);
    ASSERT_EQ(t->rows[0].cells.size(), 2u);
    EXPECT_EQ(t->rows[0].cells[0].props.span, 2u);
    EXPECT_EQ(t->rows[0].cells[1].props.vmerge, doc::VMerge::Restart);
    EXPECT_EQ(t->rows[0].cells[1].props.shading, (doc::Rgb{255, 255, 0}));
    // A w:vMerge without w:val means continue. The merged cell has index 2 here but index 1 in row
    // one, because cells are indexed by position in the row, not by column.
    EXPECT_EQ(t->rows[1].cells[2].props.vmerge, doc::VMerge::Continue);
    const doc::Table* inner = t->rows[1].cells[1].blocks[0]->table();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(para(inner->rows[0].cells[0].blocks, 0).text(), "inner");
}

TEST(ReadDocx, TableShapes)
{
    struct Case {
        std::string name;
        std::string table;
        bool present;
        std::vector<std::uint32_t> first_row_spans;
        std::vector<float> grid;
    };
    const std::string cell = "<w:tc><w:p/></w:tc>";
    const std::string cont = "<w:tc><w:tcPr><w:hMerge/></w:tcPr><w:p><w:r><w:t>lost</w:t></w:r></w:p></w:tc>";
    // Spans add up when continuations fold: 2 + 1 + 1 = 4. A continuation with no cell to its left
    // becomes a cell and takes in the next, giving 2. Without w:tblGrid there is one 72 point
    // column for each cell of the widest row, here five. Given widths are twips, 2880 / 20 = 144;
    // a negative one becomes 0, and 1in is read as 72 points.
    const Case cases[] = {
        {"no rows", "<w:tbl><w:tblPr/><w:tblGrid><w:gridCol w:w=\"100\"/></w:tblGrid></w:tbl>", false, {}, {}},
        {"horizontal merge folds", "<w:tbl><w:tr><w:tc><w:tcPr><w:gridSpan w:val=\"2\"/></w:tcPr><w:p/></w:tc>" + cont + cont + "</w:tr></w:tbl>",
         true, {4}, {72, 72, 72, 72}},
        {"leading continuation is a cell", "<w:tbl><w:tr>" + cont + cont + "</w:tr></w:tbl>", true, {2}, {72, 72}},
        {"default grid from widest row", "<w:tbl><w:tr>" + cell + cell + cell + "</w:tr><w:tr>" + cell + cell + cell + cell + cell + "</w:tr></w:tbl>",
         true, {1, 1, 1}, {72, 72, 72, 72, 72}},
        {"grid widths", "<w:tbl><w:tblGrid><w:gridCol w:w=\"2880\"/><w:gridCol w:w=\"-5\"/><w:gridCol w:w=\"1in\"/></w:tblGrid><w:tr>" + cell + "</w:tr></w:tbl>",
         true, {1}, {144, 0, 72}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = test::read_package_ok(make_docx(c.table));
        // A table without rows is not kept, so the body may be empty or start with another kind of
        // block; both cases end as null.
        const doc::Table* t = doc.body.empty() ? nullptr : doc.body[0]->table();
        ASSERT_EQ(t != nullptr, c.present);
        if (!t)
            continue;
        std::vector<std::uint32_t> spans;
        for (const auto& cl : t->rows[0].cells)
            spans.push_back(cl.props.span);
        EXPECT_EQ(spans, c.first_row_spans);
        EXPECT_EQ(t->grid, c.grid);
    }
}

}  // namespace
}
