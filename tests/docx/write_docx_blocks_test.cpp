/*
 * Checks how tables are written as blocks of the body: their grid and cells, the tracked insertion
 * and deletion of rows, and the limit on nesting. The tests build tables by hand, put them in a
 * document and search the body's markup. The test of tracked rows also reads the package back,
 * because revision marks are indices into the document's list of revisions and have to lead to the
 * right record afterwards.
 */
#include "write_docx_fixtures.h"

#include "docx/write/write_docx.h"

#include "docx/package/package.h"
#include "docx/read/read_docx.h"
#include "docx/write/write_context.h"
#include "docx/write/write_rels.h"
#include "docx/xml.h"

#include "doc/construct.h"
#include "doc/paragraph.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <cstdio>
#include <functional>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace calvera::docx {
namespace {

using namespace write_docx_fixtures;

// The format requires a cell to end with a paragraph, so cells without content are given an empty
// one.
TEST(WriteBlocks, WritesTheGridAndEndsCellsWithAParagraph)
{
    doc::Table table;
    // Widths are in points and written in twentieths, so 100 becomes 2000. The row has three cells
    // but the grid two columns, and the missing third is written as 1440.
    table.grid = {100, 200};
    doc::Row row;
    for (int i = 0; i < 3; ++i) {
        doc::Cell cell;
        if (i == 0)
            cell.blocks.push_back(doc::share_block(para("c")));
        row.cells.push_back(std::move(cell));
    }
    table.rows.push_back(std::move(row));
    table.rows.push_back(doc::Row{});  // without cells: left out
    const std::string xml = body_xml(doc_with({std::move(table)}));
    EXPECT_NE(xml.find("<w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"4000\"/><w:gridCol w:w=\"1440\"/>"
                       "</w:tblGrid>"),
              std::string::npos);
    EXPECT_NE(xml.find("<w:tc><w:tcPr><w:tcW w:w=\"0\" w:type=\"auto\"/></w:tcPr><w:p/></w:tc>"), std::string::npos);
    // The first and last match being the same means that just one row was written.
    EXPECT_EQ(xml.find("<w:tr>"), xml.rfind("<w:tr>"));
    // A table at the end of the body is followed by an empty paragraph.
    EXPECT_TRUE(xml.ends_with("</w:tbl><w:p/>"));
}

TEST(WriteBlocks, TrackedRowsKeepTheirInsertionAndDeletion)
{
    doc::Document d = doc_with({});
    // Rows refer to these by position: 0 is Ann's insertion, 1 is Bo's deletion and 2 is the
    // formatting change.
    d.revisions.make_mut() = {{doc::RevisionKind::Insert, "Ann", "2024-01-01T00:00:00Z", {}},
                              {doc::RevisionKind::Delete, "Bo", "2024-02-02T00:00:00Z", {}},
                              {doc::RevisionKind::Format, "Cy", "", {}}};
    doc::Table table;
    table.grid = {100};
    // Adds a row with one cell of text and lets the caller set its properties before the row is
    // moved into the table.
    auto add_row = [&](const char* text, std::function<void(doc::RowProps&)> edit) {
        doc::Row row;
        doc::Cell cell;
        cell.blocks.push_back(doc::share_block(para(text)));
        row.cells.push_back(std::move(cell));
        edit(row.props);
        table.rows.push_back(std::move(row));
    };
    add_row("plain", [](doc::RowProps&) {});
    add_row("new", [](doc::RowProps& p) { p.ins = 0; });
    add_row("gone", [](doc::RowProps& p) {
        p.del = 1;
        // Written in twentieths of a point, so 20 becomes 400. The height makes it possible to
        // check that ordinary properties come ahead of the deletion mark.
        p.height = 20;
        p.fmtChange = doc::PropChange<doc::RowProps>{2, doc::RowProps{}};
    });
    add_row("both", [](doc::RowProps& p) {
        p.ins = 0;
        p.del = 1;
    });
    // A mark without its revision record is left out rather than written with a made-up author.
    add_row("stray", [](doc::RowProps& p) { p.ins = 9; });
    d.body.push_back(doc::share_block(std::move(table)));
    d.body.push_back(doc::share_block(para("after")));

    const std::string xml = body_xml(d);
    // The row's own marks follow its properties and come before its formatting change; a plain row
    // writes no row properties at all.
    EXPECT_EQ(xml.find("<w:trPr>"), xml.find("<w:trPr>", xml.find("plain")));
    EXPECT_NE(xml.find("<w:tr><w:trPr><w:ins w:id="), std::string::npos);
    EXPECT_NE(xml.find("w:author=\"Ann\" w:date=\"2024-01-01T00:00:00Z\"/></w:trPr>"), std::string::npos);
    // Three things in their required order: the height, then the deletion, and, checked below, the
    // formatting change after it.
    const std::size_t gone = xml.find("<w:trPr><w:trHeight w:val=\"400\" w:hRule=\"auto\"/><w:del w:id=");
    // The searches below start from this position, so without a match there is nothing sensible to
    // compare.
    ASSERT_NE(gone, std::string::npos);
    EXPECT_LT(xml.find("w:author=\"Bo\"", gone), xml.find("<w:trPrChange ", gone));
    // Two different matches, because both the new row and the one that is inserted and deleted
    // begin with an insertion mark.
    EXPECT_NE(xml.find("<w:trPr><w:ins w:id="), xml.rfind("<w:trPr><w:ins w:id="));

    const doc::Document back = read_docx(write_docx(d).value()).value();
    const doc::Table* read = back.body[0]->table();
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->rows.size(), 5u);
    const auto& revisions = *back.revisions;
    // Looks the mark up by content, since reading may number the revisions differently. A missing
    // or out-of-range index gives a pair that equals neither expected one, so the check fails
    // without reading past the list.
    auto kind_and_author = [&](std::optional<std::uint32_t> index) {
        return index && *index < revisions.size()
                   ? std::pair{revisions[*index].kind, revisions[*index].author}
                   : std::pair{doc::RevisionKind::Format, std::string("none")};
    };
    const std::pair inserted{doc::RevisionKind::Insert, std::string("Ann")};
    const std::pair deleted{doc::RevisionKind::Delete, std::string("Bo")};
    EXPECT_FALSE(read->rows[0].props.ins || read->rows[0].props.del);
    EXPECT_EQ(kind_and_author(read->rows[1].props.ins), inserted);
    EXPECT_FALSE(read->rows[1].props.del);
    EXPECT_EQ(kind_and_author(read->rows[2].props.del), deleted);
    EXPECT_FALSE(read->rows[2].props.ins);
    ASSERT_TRUE(read->rows[2].props.fmtChange);
    EXPECT_EQ(read->rows[2].props.height, std::optional(20.0f));
    EXPECT_EQ(kind_and_author(read->rows[3].props.ins), inserted);
    EXPECT_EQ(kind_and_author(read->rows[3].props.del), deleted);
    // The mark with index 9 had no record and was not written, so the row comes back unmarked,
    // though its text and the row itself remain.
    EXPECT_FALSE(read->rows[4].props.ins || read->rows[4].props.del);
}

TEST(WriteBlocks, ReplacesTooDeeplyNestedTables)
{
    // Builds from the inside out: each round puts the block so far into the cell of a new table,
    // which then becomes the block. The depth is therefore the number of tables around the text.
    auto nested = [](int depth) {
        doc::Block block = para("deep");
        for (int i = 0; i < depth; ++i) {
            doc::Table table;
            doc::Row row;
            doc::Cell cell;
            cell.blocks.push_back(doc::share_block(std::move(block)));
            row.cells.push_back(std::move(cell));
            table.rows.push_back(std::move(row));
            block = std::move(table);
        }
        return block;
    };
    // The limit lies between these two: 24 tables still carry their text, while with 25 the
    // innermost text no longer appears in the body.
    EXPECT_NE(body_xml(doc_with({nested(24)})).find("deep"), std::string::npos);
    EXPECT_EQ(body_xml(doc_with({nested(25)})).find("deep"), std::string::npos);
}

}  // namespace
}
