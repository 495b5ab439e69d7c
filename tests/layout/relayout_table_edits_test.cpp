#include "relayout_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::layout {
namespace {

using namespace relayout_fixtures;

// What a table of the table-edit cases holds besides plain rows.
struct TableShape {
    bool header_rows = false;  // rows 0 and 1 repeat on every page
    bool tall_row = false;     // row 20 is taller than a page and splits
    bool nested = false;       // row 12's second cell holds a table of three rows
    bool merged = false;       // column 0 of rows 5 to 8 is one merged cell; row 9 is one wide cell
    bool numbered = false;     // every cell paragraph is numbered in one list
    bool auto_fit = false;     // the columns follow the content
    bool page_field = false;   // row 3's first cell shows the page number
};

constexpr std::size_t kTableBlock = 30;

doc::Paragraph numbered(doc::Paragraph paragraph)
{
    paragraph.edit().props().numbering = doc::NumRef{1, 0};
    return paragraph;
}

doc::Cell text_cell(doc::Paragraph paragraph)
{
    doc::Cell cell;
    cell.blocks.push_back(block_of(std::move(paragraph)));
    return cell;
}

// Sixty paragraphs with a two-column table of 40 rows after the thirtieth.
doc::Document shaped_table_document(const TableShape& shape)
{
    doc::Document document = plain_document(60);
    const auto text = [&](int lines, std::string_view word) {
        doc::Paragraph paragraph = lines_para(lines, word);
        return shape.numbered ? numbered(std::move(paragraph)) : paragraph;
    };
    if (shape.numbered) {
        auto& numbering = document.numbering.make_mut();
        doc::AbstractNum abstract;
        abstract.id = 10;
        abstract.levels.push_back(doc::Level{});
        numbering.abstracts.push_back(std::move(abstract));
        numbering.nums.push_back(doc::Num{.id = 1, .abstractId = 10});
    }
    // Fixed columns: auto-fit ones would follow the content of an edited cell and move every row.
    doc::Table table;
    table.grid = {234, 234};
    table.props.fixed = !shape.auto_fit;
    for (int r = 0; r < 40; ++r) {
        doc::Row row;
        row.props.header = shape.header_rows && r < 2;
        for (int c = 0; c < 2; ++c)
            row.cells.push_back(text_cell(text((r + c) % 3 + 1, "cell")));
        table.rows.push_back(std::move(row));
    }
    if (shape.tall_row)
        table.rows[20].cells[0] = text_cell(text(70, "tall"));
    if (shape.page_field) {
        doc::Paragraph paragraph = text(1, "page");
        EXPECT_TRUE(doc::insert_object_in_paragraph(paragraph, 0, page_field(), text_props()));
        table.rows[3].cells[0] = text_cell(std::move(paragraph));
    }
    if (shape.nested) {
        doc::Table inner;
        inner.grid = {100, 100};
        inner.props.fixed = true;
        for (int r = 0; r < 3; ++r) {
            doc::Row row;
            for (int c = 0; c < 2; ++c)
                row.cells.push_back(text_cell(text(r + 1, "inner")));
            inner.rows.push_back(std::move(row));
        }
        doc::Cell& cell = table.rows[12].cells[1];
        cell.blocks.push_back(doc::share_block(doc::Block(std::move(inner))));
        cell.blocks.push_back(block_of(text(1, "after")));
    }
    if (shape.merged) {
        table.rows[5].cells[0] = text_cell(text(12, "merged"));
        table.rows[5].cells[0].props.vmerge = doc::VMerge::Restart;
        for (int r = 6; r <= 8; ++r) {
            table.rows[static_cast<std::size_t>(r)].cells[0] = text_cell(doc::paragraph_from_text("", text_props()));
            table.rows[static_cast<std::size_t>(r)].cells[0].props.vmerge = doc::VMerge::Continue;
        }
        doc::Row& wide = table.rows[9];
        wide.cells.resize(1);
        wide.cells[0].props.span = 2;
    }
    document.body.insert(document.body.begin() + kTableBlock, doc::share_block(doc::Block(std::move(table))));
    return document;
}

doc::Table& table_of(doc::Document& document) { return *doc::make_block_mut(document.body[kTableBlock]).table(); }

struct TableEditCase {
    const char* name;
    TableShape shape;
    std::function<void(doc::Document&)> edit;
    std::optional<std::uint64_t> rows_laid_out;  // rows laid out again by the layout after the edit
    std::optional<std::uint64_t> misses;         // paragraph cache misses of that layout
};

// The layout after an edit in or around a table lays out again only the rows whose inputs changed,
// and gives what a layout without any kept rows gives.
TEST(Relayout, TableEditsLayOutTheirRowsAgainAndEqualAFreshLayout)
{
    if (!fonts::family_installed(kFace))
        GTEST_SKIP() << "Liberation Serif is not installed";
    const auto set_cell = [](std::size_t row, std::size_t cell, int lines) {
        return [=](doc::Document& d) {
            table_of(d).rows[row].cells[cell].blocks[0] = block_of(lines_para(lines, "edited"));
        };
    };
    const TableEditCase cases[] = {
        {"a cell", {}, set_cell(25, 1, 2), 1, 1},
        {"a cell grows by lines", {}, set_cell(10, 0, 9), 1, 1},
        {"a paragraph before the table grows by a page", {},
         [](doc::Document& d) { d.body[10] = block_of(lines_para(60)); }, 0, 1},
        {"the columns widen", {}, [](doc::Document& d) { table_of(d).grid = {300, 168}; }, 40, std::nullopt},
        // The table moves a page on: only the row showing the page number is laid out again.
        {"page field: a paragraph before the table grows by a page", {.page_field = true},
         [](doc::Document& d) { d.body[10] = block_of(lines_para(60)); }, 1, 2},
        {"page field: a cell of another row", {.page_field = true}, set_cell(25, 1, 2), 1, 1},
        {"headers: a header cell", {.header_rows = true}, set_cell(0, 1, 3), 1, 1},
        {"headers: a body cell", {.header_rows = true}, set_cell(30, 0, 4), 1, 1},
        {"split: the row taller than a page", {.tall_row = true}, set_cell(20, 0, 75), 1, 1},
        {"split: a row after it", {.tall_row = true}, set_cell(22, 1, 3), 1, 1},
        {"nested: a cell of the inner table", {.nested = true},
         [](doc::Document& d) {
             doc::Cell& outer = table_of(d).rows[12].cells[1];
             doc::Table& inner = *doc::make_block_mut(outer.blocks[1]).table();
             inner.rows[1].cells[0].blocks[0] = block_of(lines_para(4, "edited"));
         },
         2, 1},
        {"nested: the paragraph before the inner table", {.nested = true},
         [](doc::Document& d) { table_of(d).rows[12].cells[1].blocks[0] = block_of(lines_para(3, "edited")); }, 1, 1},
        {"merged: the merge's first cell grows", {.merged = true}, set_cell(5, 0, 20), 1, 1},
        {"merged: a cell beside the merge", {.merged = true}, set_cell(7, 1, 3), 1, 1},
        {"merged: the wide cell", {.merged = true}, set_cell(9, 0, 5), 1, 1},
        // The same text in a new paragraph measures as wide: the columns stay, and the paragraph is
        // laid out once to be measured and once in its row.
        {"auto-fit: a cell as wide as before", {.auto_fit = true},
         [](doc::Document& d) { table_of(d).rows[25].cells[1].blocks[0] = block_of(lines_para(27 % 3 + 1, "cell")); },
         1, 2},
        {"auto-fit: a wider cell moves the columns", {.auto_fit = true},
         [](doc::Document& d) {
             table_of(d).rows[25].cells[1].blocks[0] = block_of(lines_para(1, "a much wider line of text in a cell"));
         },
         40, std::nullopt},
        {"numbered: a cell keeps the count", {.numbered = true},
         [](doc::Document& d) {
             table_of(d).rows[25].cells[1].blocks[0] = block_of(numbered(lines_para(2, "edited")));
         },
         1, 1},
        {"numbered: a numbered paragraph before the table", {.numbered = true},
         [](doc::Document& d) { d.body.insert(d.body.begin() + 5, block_of(numbered(lines_para(1)))); }, 40,
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        doc::Document document = shaped_table_document(c.shape);
        LayoutContext context;
        (void)lay_out(document, context);
        EXPECT_EQ(context.table_rows.rows_taken, 0U);
        c.edit(document);
        const auto misses = context.cache_misses;
        const DocLayout edited = lay_out(document, context);
        const TableRowCache& rows = context.table_rows;
        if (c.rows_laid_out) {
            EXPECT_EQ(rows.rows_used - rows.rows_taken, *c.rows_laid_out);
        }
        if (c.misses) {
            EXPECT_EQ(context.cache_misses - misses, *c.misses);
        }

        // Without the kept rows and pages every row is laid out from the cached paragraphs, the very
        // objects the edited layout holds: the pages must be equal item for item.
        context.flow_record.reset();
        context.table_rows.clear();
        const DocLayout poured = lay_out(document, context);
        EXPECT_EQ(context.table_rows.rows_taken, 0U);
        EXPECT_EQ(edited.pages, poured.pages);
        EXPECT_EQ(edited.index, poured.index);

        LayoutContext fresh;
        expect_same_geometry(edited, lay_out(document, fresh));
    }
}

// Laying an unchanged document with a table out again takes every row and makes no miss.
TEST(Relayout, AnUnchangedTableTakesAllItsRows)
{
    if (!fonts::family_installed(kFace))
        GTEST_SKIP() << "Liberation Serif is not installed";
    const doc::Document document = shaped_table_document({.header_rows = true, .nested = true, .merged = true});
    LayoutContext context;
    const DocLayout first = lay_out(document, context);
    context.flow_record.reset();
    const auto hits = context.cache_hits;
    const auto misses = context.cache_misses;
    const DocLayout second = lay_out(document, context);
    EXPECT_EQ(context.cache_misses, misses);
    EXPECT_GT(context.cache_hits, hits);
    EXPECT_EQ(context.table_rows.rows_taken, context.table_rows.rows_used);
    EXPECT_EQ(first.pages, second.pages);
}

}
}
