/*
 * Checks how table, row and cell properties are read, together with the merging of cells that
 * depends on them. Whole-table tests go through read_body, because picking among repeated property
 * elements and folding merged cells happen while the table is built. The remaining tests hand a
 * single property element to its reader through Readers and check units, limits and fallbacks.
 * Bare lengths are in twips, twenty to a point, so 2880 is expected as 144.
 */
#include "read_fixture.h"

#include "doc/table.h"
#include "docx/read/read_context.h"
#include "docx/read/read_table.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::docx {
namespace {

using test::parse_element;
using test::read_body;

// Bundles the context the property readers need and parses the XML for them. package must be
// declared before ctx, because members are initialised in declaration order and ctx is constructed
// from it. Tests that loop over cases share one instance, so a case must not depend on a fresh
// context.
struct Readers {
    PartTable package;
    ReaderContext ctx{package, doc::new_document()};

    doc::TableProps table(std::string_view xml) { return read_table_props(ctx, parse_element(xml)); }
    doc::RowProps row(std::string_view xml) { return read_row_props(ctx, parse_element(xml)); }
    doc::CellProps cell(std::string_view xml) { return read_cell_props(ctx, parse_element(xml)); }
};

// The result refers into doc, so the document has to stay alive while it is used. When the body
// does not start with a table, the failure is recorded and an empty static table is returned.
const doc::Table& first_table(const doc::Document& doc)
{
    static const doc::Table none;
    if (doc.body.empty() || !doc.body[0]->table()) {
        ADD_FAILURE() << "no table first in the body";
        return none;
    }
    return *doc.body[0]->table();
}

TEST(ReadTable, FirstPropertyElementOfEachKindCounts)
{
    // Each kind of property element appears twice with different content, and the second one must
    // have no effect at all, not even for properties the first leaves open. That is why
    // bidiVisual, cantSplit and the shading are expected to be off.
    auto doc = read_body(
        "<w:tbl><w:tblPr><w:jc w:val=\"center\"/></w:tblPr><w:tblPr><w:jc w:val=\"right\"/><w:bidiVisual/></w:tblPr>"
        "<w:tr><w:trPr><w:tblHeader/></w:trPr><w:trPr><w:cantSplit/></w:trPr>"
        "<w:tblPrEx><w:jc w:val=\"left\"/></w:tblPrEx><w:tblPrEx><w:jc w:val=\"right\"/></w:tblPrEx>"
        "<w:tc><w:tcPr><w:gridSpan w:val=\"2\"/></w:tcPr><w:tcPr><w:shd w:val=\"clear\" w:fill=\"FF0000\"/></w:tcPr>"
        "<w:p/></w:tc>"
        "<w:tc><w:tcPr/><w:tcPr><w:hMerge/></w:tcPr><w:p><w:r><w:t>kept</w:t></w:r></w:p></w:tc></w:tr></w:tbl>");
    const auto& t = first_table(doc);
    EXPECT_EQ(t.props.align, doc::ParaAlign::Center);
    EXPECT_FALSE(t.props.bidiVisual);
    ASSERT_EQ(t.rows.size(), 1u);
    const auto& row = t.rows[0];
    EXPECT_TRUE(row.props.header);
    EXPECT_FALSE(row.props.cantSplit);
    ASSERT_TRUE(row.props.exceptions);
    EXPECT_EQ(row.props.exceptions->align, doc::ParaAlign::Left);
    // The horizontal merge stands in a second cell property element, so the cell is not merged away.
    ASSERT_EQ(row.cells.size(), 2u);
    EXPECT_EQ(row.cells[0].props.span, 2u);
    EXPECT_FALSE(row.cells[0].props.shading);
}

TEST(ReadTable, RepeatedPropertyInsideOneElementLaterWins)
{
    // Within one property element the rule is the reverse of the one for repeated elements: the
    // later child wins, even when it is empty or unreadable. The bare w:tblStyle removes Grid, and
    // a gridBefore of x falls back to 0 instead of keeping 2. The later height of 400 twips gives
    // 20 points.
    Readers r;
    auto table = r.table("<w:tblPr><w:jc w:val=\"center\"/><w:tblStyle w:val=\"Grid\"/><w:jc w:val=\"right\"/>"
                         "<w:tblStyle/></w:tblPr>");
    EXPECT_EQ(table.align, doc::ParaAlign::Right);
    EXPECT_FALSE(table.style);
    auto row = r.row("<w:trPr><w:trHeight w:val=\"300\"/><w:gridBefore w:val=\"2\"/><w:trHeight w:val=\"400\"/>"
                     "<w:gridBefore w:val=\"x\"/></w:trPr>");
    EXPECT_EQ(row.height, 20.0f);
    EXPECT_EQ(row.gridBefore, 0u);
    auto cell = r.cell("<w:tcPr><w:gridSpan w:val=\"2\"/><w:vMerge w:val=\"restart\"/><w:gridSpan w:val=\"3\"/>"
                       "<w:vMerge/></w:tcPr>");
    EXPECT_EQ(cell.span, 3u);
    EXPECT_EQ(cell.vmerge, doc::VMerge::Continue);
}

TEST(ReadTableProps, Widths)
{
    struct Case {
        std::string name;
        std::string xml;
        std::optional<float> width;
        std::optional<float> pct;
    };
    // Percentages without a sign are in fiftieths, so 2500 gives 50, and 60000 would give 1200 but
    // is capped at 1000. An auto or nil width is skipped rather than stored, so the 144 points
    // from the element before it survive.
    const Case cases[] = {
        {"fiftieths of a percent", "<w:tblW w:w=\"2500\" w:type=\"pct\"/>", std::nullopt, 50.0f},
        {"percent sign", "<w:tblW w:w=\"50%\" w:type=\"pct\"/>", std::nullopt, 50.0f},
        {"wide percentage", "<w:tblW w:w=\"60000\" w:type=\"pct\"/>", std::nullopt, 1000.0f},
        {"twips", "<w:tblW w:w=\"2880\" w:type=\"dxa\"/>", 144.0f, std::nullopt},
        {"unknown type counts as twips", "<w:tblW w:w=\"2880\" w:type=\"other\"/>", 144.0f, std::nullopt},
        {"zero is no width", "<w:tblW w:w=\"0\" w:type=\"dxa\"/>", std::nullopt, std::nullopt},
        {"auto keeps an earlier width", "<w:tblW w:w=\"2880\"/><w:tblW w:w=\"100\" w:type=\"auto\"/>", 144.0f,
         std::nullopt},
        {"nil keeps an earlier width", "<w:tblW w:w=\"2880\"/><w:tblW w:type=\"nil\"/>", 144.0f, std::nullopt},
    };
    Readers r;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = r.table("<w:tblPr>" + c.xml + "</w:tblPr>");
        EXPECT_EQ(p.width, c.width);
        EXPECT_EQ(p.widthPct, c.pct);
    }
}

TEST(ReadTableProps, Look)
{
    struct Case {
        std::string name;
        std::string xml;
        doc::TableLook look;  // header, total, banded rows, first column, last column, banded columns
    };
    // This look, with header row, banded rows and first column on, applies when there is no
    // readable mask. Single attributes are then laid over it.
    const doc::TableLook standard{true, false, true, true, false, false};
    // The banding flags are negative in the XML and positive in TableLook, so a mask of 0000 turns
    // both bandings on, and 0620 gives a header row with both off. In the last case there is no
    // mask: the first column stays on from the standard look, while the four attributes decide the
    // rest.
    const Case cases[] = {
        {"no look element", "", standard},
        {"unreadable mask", "<w:tblLook w:val=\"zz\"/>", standard},
        {"attributes over the mask", "<w:tblLook w:val=\"0000\" w:firstRow=\"1\"/>",
         {true, false, true, false, false, true}},
        {"mask alone", "<w:tblLook w:val=\"0620\"/>", {true, false, false, false, false, false}},
        {"mask with a plus and leading zeros", "<w:tblLook w:val=\" +000000000040 \"/>",
         {false, true, true, false, false, true}},
        {"attribute words", "<w:tblLook w:firstRow=\"off\" w:lastRow=\"yes\" w:noHBand=\"1\" w:noVBand=\"false\"/>",
         {false, true, false, true, false, true}},
    };
    Readers r;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(r.table("<w:tblPr>" + c.xml + "</w:tblPr>").look, c.look);
    }
}

TEST(ReadTableProps, FloatingPosition)
{
    Readers r;
    // An overlap setting alone does not make a table float; without w:tblpPr there is no placement
    // to hold it.
    auto plain = r.table("<w:tblPr><w:tblOverlap w:val=\"never\"/></w:tblPr>");
    EXPECT_FALSE(plain.placement);

    auto aligned = r.table("<w:tblPr><w:tblpPr w:tblpYSpec=\"center\"/></w:tblPr>");
    ASSERT_TRUE(aligned.placement);
    EXPECT_EQ(aligned.placement->hRel, doc::AnchorRel::Column);
    EXPECT_EQ(aligned.placement->vRel, doc::AnchorRel::Paragraph);
    EXPECT_EQ(aligned.placement->x, 0.0f);
    EXPECT_EQ(aligned.placement->y, 0.0f);
    EXPECT_FALSE(aligned.placement->hAlign);
    EXPECT_EQ(aligned.placement->vAlign, doc::AnchorAlign::Center);
    EXPECT_TRUE(aligned.placement->overlap);

    // The x offset would be -100000 points and is clamped. The word bottom is accepted on the
    // horizontal axis as the end side, and inline gives no alignment. A negative text distance
    // becomes 0 and 99999 twips are capped at 1584 points. The right distance stands third in
    // dist, whereas the right cell margin stands fourth in cellMargins.
    auto placed = r.table(
        "<w:tblPr><w:tblpPr w:horzAnchor=\"page\" w:vertAnchor=\"margin\" w:tblpX=\"-2000000\" w:tblpY=\"200\" "
        "w:tblpXSpec=\"bottom\" w:tblpYSpec=\"inline\" w:leftFromText=\"-20\" w:rightFromText=\"99999\"/>"
        "<w:tblOverlap w:val=\"never\"/></w:tblPr>");
    ASSERT_TRUE(placed.placement);
    EXPECT_EQ(placed.placement->hRel, doc::AnchorRel::Page);
    EXPECT_EQ(placed.placement->vRel, doc::AnchorRel::Margin);
    EXPECT_EQ(placed.placement->x, -14400.0f);  // lengths never leave the general range
    EXPECT_EQ(placed.placement->y, 10.0f);
    EXPECT_EQ(placed.placement->hAlign, doc::AnchorAlign::End);
    EXPECT_FALSE(placed.placement->vAlign);
    EXPECT_EQ(placed.placement->dist, (std::array<float, 4>{0, 0, 1584, 0}));
    EXPECT_FALSE(placed.placement->overlap);
}

TEST(ReadTableProps, MarginsIndentAndTexts)
{
    Readers r;
    // The start margin fills the left slot, 100 twips giving 5 points, and sides that are not
    // named stay 0. An indent may be negative, unlike a margin above its limit, which is cut to
    // 1584. The caption is fifty characters too long and is cut to 10000.
    auto p = r.table("<w:tblPr><w:tblCellMar><w:start w:w=\"100\"/><w:right w:w=\"99999\"/></w:tblCellMar>"
                     "<w:tblInd w:w=\"-720\"/><w:tblCaption w:val=\"" + std::string(10'050, 'c') + "\"/></w:tblPr>");
    EXPECT_EQ(p.cellMargins, (std::array<float, 4>{0, 5, 0, 1584}));
    EXPECT_EQ(p.indent, -36.0f);
    ASSERT_TRUE(p.caption);
    EXPECT_EQ(p.caption.view().size(), 10'000u);
}

TEST(ReadRowProps, HeightAndWidths)
{
    struct Case {
        std::string name;
        std::string xml;
        std::optional<float> height;
        doc::HeightRule rule;
        std::optional<float> before;
    };
    // The sign of a height is dropped, so -300 twips give 15 points, and the rule is matched
    // without regard to case. A height with an unknown rule is a minimum height. A width before
    // the row is kept just as a positive length: percentages and negative values leave it unset.
    const Case cases[] = {
        {"no height", "", std::nullopt, doc::HeightRule::Auto, std::nullopt},
        {"negative exact height", "<w:trHeight w:val=\"-300\" w:hRule=\"EXACT\"/>", 15.0f, doc::HeightRule::Exact,
         std::nullopt},
        {"rule without height", "<w:trHeight w:hRule=\"auto\"/>", std::nullopt, doc::HeightRule::Auto, std::nullopt},
        {"unknown rule", "<w:trHeight w:val=\"20\" w:hRule=\"x\"/>", 1.0f, doc::HeightRule::AtLeast, std::nullopt},
        {"width before", "<w:wBefore w:w=\"400\"/>", std::nullopt, doc::HeightRule::Auto, 20.0f},
        {"width before in percent", "<w:wBefore w:w=\"400\" w:type=\"pct\"/>", std::nullopt, doc::HeightRule::Auto,
         std::nullopt},
        {"negative width before", "<w:wBefore w:w=\"-400\" w:type=\"dxa\"/>", std::nullopt, doc::HeightRule::Auto,
         std::nullopt},
    };
    Readers r;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = r.row("<w:trPr>" + c.xml + "</w:trPr>");
        EXPECT_EQ(p.height, c.height);
        EXPECT_EQ(p.heightRule, c.rule);
        EXPECT_EQ(p.wBefore, c.before);
    }
}

TEST(ReadCellProps, Values)
{
    Readers r;
    // The span stays between 1 and 63, so neither 0 nor 100 is taken as written.
    EXPECT_EQ(r.cell("<w:tcPr><w:gridSpan w:val=\"0\"/></w:tcPr>").span, 1u);
    EXPECT_EQ(r.cell("<w:tcPr><w:gridSpan w:val=\"100\"/></w:tcPr>").span, 63u);
    EXPECT_EQ(r.cell("<w:tcPr><w:vMerge/></w:tcPr>").vmerge, doc::VMerge::Continue);

    // The 100 points are the first element's 2000 twips divided by 20, not the second element's
    // w:w value, since a nil width leaves the earlier one in place.
    auto nil = r.cell("<w:tcPr><w:tcW w:w=\"2000\"/><w:tcW w:w=\"100\" w:type=\"nil\"/></w:tcPr>");
    EXPECT_EQ(nil.width, 100.0f);
    EXPECT_FALSE(nil.widthPct);
    // For a cell the limit is 100 percent: 9000 fiftieths would be 180. A table width may go up to
    // 1000 percent.
    EXPECT_EQ(r.cell("<w:tcPr><w:tcW w:w=\"9000\" w:type=\"pct\"/></w:tcPr>").widthPct, 100.0f);
    EXPECT_EQ(r.cell("<w:tcPr><w:tcMar><w:start w:w=\"100\"/></w:tcMar></w:tcPr>").margins,
              (std::array<float, 4>{0, 5, 0, 0}));

    struct Direction {
        std::string xml;
        doc::TextDirection direction;
        bool set;
    };
    // textDirectionSet tells a horizontal direction that is written out from one that is merely
    // the default. It stays false for tbRl, where the direction itself already differs from the
    // default.
    const Direction directions[] = {
        {"<w:textDirection w:val=\"lrTb\"/>", doc::TextDirection::Horizontal, true},
        {"<w:textDirection w:val=\"tbRl\"/>", doc::TextDirection::Down, false},
        {"<w:textDirection/>", doc::TextDirection::Horizontal, false},
    };
    for (const auto& d : directions) {
        SCOPED_TRACE(d.xml);
        auto p = r.cell("<w:tcPr>" + d.xml + "</w:tcPr>");
        EXPECT_EQ(p.textDirection, d.direction);
        EXPECT_EQ(p.textDirectionSet, d.set);
    }
}

TEST(ReadTable, HorizontalMergeWithoutValueContinues)
{
    // The first cell has nothing to continue and stays a cell of its own. The second folds into
    // it, giving a span of 2, and the third starts afresh. In the fourth the later restart
    // overrides the continuation before it, so it also stays separate, leaving three cells out of
    // four.
    auto doc = read_body("<w:tbl><w:tr><w:tc><w:tcPr><w:hMerge/></w:tcPr><w:p/></w:tc>"
                         "<w:tc><w:tcPr><w:hMerge/></w:tcPr><w:p/></w:tc>"
                         "<w:tc><w:tcPr><w:hMerge w:val=\"restart\"/></w:tcPr><w:p/></w:tc>"
                         "<w:tc><w:tcPr><w:hMerge/><w:hMerge w:val=\"restart\"/></w:tcPr><w:p/></w:tc></w:tr></w:tbl>");
    const auto& t = first_table(doc);
    ASSERT_EQ(t.rows.size(), 1u);
    ASSERT_EQ(t.rows[0].cells.size(), 3u);
    EXPECT_EQ(t.rows[0].cells[0].props.span, 2u);
    EXPECT_EQ(t.rows[0].cells[1].props.span, 1u);
    EXPECT_EQ(t.rows[0].cells[2].props.span, 1u);
}

}
}
