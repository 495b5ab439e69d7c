/*
 * Checks how content controls standing around table rows and cells are read into the table model
 * and written back. Small builders assemble WordprocessingML text from the inside out, read_body
 * turns it into a document, and the tests compare the ControlWrap of each row or cell with
 * expected values. A wrap lists the controls that open before its row or cell, outermost first,
 * and counts those that close after it. A control spanning several rows is therefore recorded in
 * two halves, on its first and its last row.
 */
#include "docx/read/read_controls.h"

#include "doc/table.h"
#include "docx/write/write_docx.h"
#include "read_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace calvera::docx {
namespace {

using test::read_body;

std::string text_run(std::string_view text) { return "<w:r><w:t xml:space=\"preserve\">" + std::string(text) + "</w:t></w:r>"; }

// The tag is what the expectations recognise a control by, so nested controls need different tags
// to be told apart. Neither argument is escaped, and content must already be well-formed XML.
std::string sdt(std::string_view tag, std::string_view content)
{
    return "<w:sdt><w:sdtPr><w:tag w:val=\"" + std::string(tag) + "\"/></w:sdtPr><w:sdtContent>" +
           std::string(content) + "</w:sdtContent></w:sdt>";
}

std::string cell(std::string_view text) { return "<w:tc><w:p>" + text_run(text) + "</w:p></w:tc>"; }
std::string row(std::string_view cells) { return "<w:tr>" + std::string(cells) + "</w:tr>"; }

// Reduces a wrap to its tags in opening order, so that a plain list comparison checks nesting as
// well as presence.
std::vector<std::string> tags(const doc::ControlWrap& wrap)
{
    std::vector<std::string> out;
    for (const auto& control : wrap.open)
        out.push_back(control.tag);
    return out;
}

using Tags = std::vector<std::string>;

TEST(ReadTableControls, RowsKeepTheControlsAroundThem)
{
    struct Case {
        std::string name;
        std::string rows;
        std::vector<std::pair<Tags, std::uint32_t>> expected;  // per row: opened tags, closed count
    };
    const std::string r1 = row(cell("a")), r2 = row(cell("b")), r3 = row(cell("c"));
    // In the nested case outer holds r1 and r2 while inner holds r1 alone: r1 opens both and
    // closes one, and r2 closes the one still open. A control whose content yields no row
    // disappears, because no row is left to carry its opening or its closing.
    const Case cases[] = {
        {"one row wrapped", sdt("x", r1) + r2, {{{"x"}, 1}, {{}, 0}}},
        {"two rows wrapped", r1 + sdt("x", r2 + r3), {{{}, 0}, {{"x"}, 0}, {{}, 1}}},
        {"nested controls", sdt("outer", sdt("inner", r1) + r2), {{{"outer", "inner"}, 1}, {{}, 1}}},
        {"an empty control is dropped", sdt("empty", "") + r1, {{{}, 0}}},
        {"a control around custom XML", sdt("x", "<w:customXml>" + r1 + "</w:customXml>") + r2, {{{"x"}, 1}, {{}, 0}}},
        {"a row without cells goes with its control", sdt("x", "<w:tr/>") + r1, {{{}, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = read_body("<w:tbl>" + c.rows + "</w:tbl>");
        ASSERT_TRUE(doc.body[0]->table());
        const auto& rows = doc.body[0]->table()->rows;
        // A size mismatch ends the test here, since the loop below indexes expected by row number.
        ASSERT_EQ(rows.size(), c.expected.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE("row " + std::to_string(i));
            EXPECT_EQ(tags(rows[i].controls), c.expected[i].first);
            EXPECT_EQ(rows[i].controls.close, c.expected[i].second);
        }
    }
}

TEST(ReadTableControls, CellsKeepTheControlsAroundThem)
{
    // A w:hMerge without a value continues the cell before it. This cell is folded into its left
    // neighbour, so a control around it has no cell left to sit on.
    const std::string merged = "<w:tc><w:tcPr><w:hMerge/></w:tcPr><w:p/></w:tc>";
    struct Case {
        std::string name;
        std::string cells;
        std::vector<std::pair<Tags, std::uint32_t>> expected;
    };
    const Case cases[] = {
        {"one cell wrapped", cell("a") + sdt("x", cell("b")), {{{}, 0}, {{"x"}, 1}}},
        {"two cells wrapped", sdt("x", cell("a") + cell("b")), {{{"x"}, 0}, {{}, 1}}},
        {"a merged continuation drops its control", cell("a") + sdt("x", merged), {{{}, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = read_body("<w:tbl>" + row(c.cells) + "</w:tbl>");
        ASSERT_TRUE(doc.body[0]->table());
        const auto& cells = doc.body[0]->table()->rows.at(0).cells;
        ASSERT_EQ(cells.size(), c.expected.size());
        for (std::size_t i = 0; i < cells.size(); ++i) {
            SCOPED_TRACE("cell " + std::to_string(i));
            EXPECT_EQ(tags(cells[i].controls), c.expected[i].first);
            EXPECT_EQ(cells[i].controls.close, c.expected[i].second);
            // The emptiness check has to come first, because open[0] does not exist for a cell
            // that opens no control. Where one does open, it must be marked as block.
            EXPECT_TRUE(cells[i].controls.open.empty() || cells[i].controls.open[0].block);
        }
    }
}

TEST(ReadTableControls, WrappersAreSearchedNineLevelsDeep)
{
    for (std::size_t levels : {9u, 10u}) {
        SCOPED_TRACE(levels);
        std::string rows = row(cell("deep"));
        // Even steps add a control and odd steps custom XML, so both kinds count towards the same
        // depth. At nine levels the deep row is found beside the top one, giving 2 rows; at ten it
        // is not reached and the top row alone remains.
        for (std::size_t i = 0; i < levels; ++i)
            rows = i % 2 ? "<w:customXml>" + rows + "</w:customXml>" : sdt("x", rows);
        auto doc = read_body("<w:tbl>" + rows + row(cell("top")) + "</w:tbl>");
        ASSERT_TRUE(doc.body[0]->table());
        EXPECT_EQ(doc.body[0]->table()->rows.size(), levels == 9 ? 2u : 1u);
    }
}

TEST(ReadTableControls, EndPropertiesAreKept)
{
    // The end properties are expected back as the same XML text, with their own element around
    // them, rather than as parsed formatting.
    auto doc = read_body("<w:tbl><w:sdt><w:sdtPr/><w:sdtEndPr><w:rPr><w:b/></w:rPr></w:sdtEndPr><w:sdtContent>" +
                         row(cell("a")) + "</w:sdtContent></w:sdt></w:tbl>");
    ASSERT_TRUE(doc.body[0]->table());
    const auto& controls = doc.body[0]->table()->rows.at(0).controls;
    ASSERT_EQ(controls.open.size(), 1u);
    EXPECT_EQ(controls.open[0].endPrXml, "<w:sdtEndPr><w:rPr><w:b/></w:rPr></w:sdtEndPr>");
}


TEST(ReadTableControls, RowAndCellControlsSurviveASave)
{
    // The outer control spans the first two rows, the inner one wraps the second cell of the first
    // row, and the last row stands outside both. A save must therefore restore wraps on both
    // levels and close the outer one at the right row.
    auto doc = read_body("<w:tbl>" + sdt("rows", row(cell("a") + sdt("cell", cell("b"))) + row(cell("c"))) +
                         row(cell("d")) + "</w:tbl>");
    auto bytes = write_docx(doc);
    ASSERT_TRUE(bytes);
    auto back = read_docx(*bytes);
    ASSERT_TRUE(back);
    ASSERT_TRUE(back->body[0]->table() && doc.body[0]->table());
    const auto& before = doc.body[0]->table()->rows;
    const auto& after = back->body[0]->table()->rows;
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t r = 0; r < after.size(); ++r) {
        SCOPED_TRACE("row " + std::to_string(r));
        EXPECT_EQ(tags(after[r].controls), tags(before[r].controls));
        EXPECT_EQ(after[r].controls.close, before[r].controls.close);
        ASSERT_EQ(after[r].cells.size(), before[r].cells.size());
        for (std::size_t c = 0; c < after[r].cells.size(); ++c) {
            EXPECT_EQ(tags(after[r].cells[c].controls), tags(before[r].cells[c].controls));
            EXPECT_EQ(after[r].cells[c].controls.close, before[r].cells[c].controls.close);
        }
    }
    // Fixed values are needed besides the comparison above, which would also pass if the first
    // read had already dropped the controls on both sides.
    EXPECT_EQ(tags(before[0].controls), Tags{"rows"});
    EXPECT_EQ(tags(before[0].cells[1].controls), Tags{"cell"});
}

}
}
