// A layout after an edit takes pages over from the layout before it; whatever it takes over, the
// result must be the layout the edited document gets from scratch.

#include "doc/construct.h"
#include "doc/paragraph.h"
#include "fonts/resolve.h"
#include "layout/page_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace calvera::layout {
namespace {

constexpr std::string_view kFace = "Liberation Serif";

doc::CharProps text_props()
{
    doc::CharProps props;
    props.font = doc::OptStr(kFace);
    props.size = 12;
    return props;
}

doc::Paragraph lines_para(int lines, std::string_view word = "line", bool keep_next = false)
{
    std::string text;
    for (int i = 0; i < lines; ++i) {
        if (i > 0)
            text += '\n';
        text += std::string(word) + " " + std::to_string(i + 1);
    }
    doc::Paragraph paragraph = doc::paragraph_from_text(text, text_props());
    auto e = paragraph.edit();
    e.mark() = text_props();
    e.props().lineSpacing = doc::LineSpacing{doc::LineRule::Exactly, 12};
    e.props().spaceAfter = 6;
    e.props().widowControl = true;
    if (keep_next)
        e.props().keepNext = true;
    return paragraph;
}

doc::SharedBlock block_of(doc::Paragraph paragraph) { return doc::share_block(doc::Block(std::move(paragraph))); }

doc::InlineObject page_field()
{
    doc::InlineObject::Field value;
    value.instr = "PAGE";
    value.result = "0";
    return doc::InlineObject{value};
}

// Letter pages with 1" margins; paragraphs of one to six lines, every seventh keeping with the next.
doc::Document plain_document(int paragraphs)
{
    doc::Document document = doc::new_document();
    document.lastSection.pageW = 612;
    document.lastSection.pageH = 792;
    document.lastSection.marginTop = 72;
    document.lastSection.marginBottom = 72;
    document.lastSection.marginLeft = 72;
    document.lastSection.marginRight = 72;
    document.body.clear();
    for (int i = 0; i < paragraphs; ++i)
        document.body.push_back(block_of(lines_para(i % 6 + 1, "line", i % 7 == 3)));
    return document;
}

// Footnotes from every eleventh paragraph, PAGE fields in every thirteenth and in the footer.
doc::Document noted_document(int paragraphs)
{
    doc::Document document = plain_document(paragraphs);
    auto& parts = document.parts.make_mut();
    doc::Part footer;
    footer.kind = doc::PartKind::Footer;
    doc::Paragraph footer_text = lines_para(1, "page");
    EXPECT_TRUE(doc::insert_object_in_paragraph(footer_text, 0, page_field(), text_props()));
    footer.blocks.push_back(block_of(std::move(footer_text)));
    parts.insert_or_assign(1, std::move(footer));
    document.lastSection.footers.primary = 1;
    std::uint32_t next_part = 2;
    for (int i = 0; i < paragraphs; ++i) {
        if (i % 11 != 5 && i % 13 != 7)
            continue;
        doc::Paragraph paragraph = *document.body[static_cast<std::size_t>(i)]->paragraph();
        if (i % 11 == 5) {
            doc::Part note;
            note.kind = doc::PartKind::Footnote;
            note.blocks.push_back(block_of(lines_para(i % 3 + 1, "note")));
            parts.insert_or_assign(next_part, std::move(note));
            doc::InlineObject::NoteRef ref;
            ref.kind = doc::NoteKind::Footnote;
            ref.id = next_part++;
            EXPECT_TRUE(doc::insert_object_in_paragraph(paragraph, 4, doc::InlineObject{ref}, text_props()));
        }
        if (i % 13 == 7) {
            EXPECT_TRUE(doc::insert_object_in_paragraph(paragraph, 0, page_field(), text_props()));
        }
        document.body[static_cast<std::size_t>(i)] = block_of(std::move(paragraph));
    }
    return document;
}

// A two-column table of 60 rows between the paragraphs, spanning pages.
doc::Document table_document(int paragraphs)
{
    doc::Document document = plain_document(paragraphs);
    doc::Table table;
    table.grid = {234, 234};
    for (int r = 0; r < 60; ++r) {
        doc::Row row;
        for (int c = 0; c < 2; ++c) {
            doc::Cell cell;
            cell.blocks.push_back(block_of(lines_para((r + c) % 3 + 1, "cell")));
            row.cells.push_back(std::move(cell));
        }
        table.rows.push_back(std::move(row));
    }
    document.body.insert(document.body.begin() + paragraphs / 2, doc::share_block(doc::Block(std::move(table))));
    return document;
}

void type_into(doc::Document& document, std::size_t index, std::string_view text)
{
    auto* paragraph = doc::make_block_mut(document.body[index]).paragraph();
    ASSERT_TRUE(paragraph);
    ASSERT_TRUE(doc::insert_text_in_paragraph(*paragraph, 0, text, text_props()));
}

// A reference to a note the parts do not hold: it is numbered all the same, and every later note
// with it, while the parts stay the very ones the last layout read.
void add_note_reference(doc::Document& document, std::size_t index)
{
    auto* paragraph = doc::make_block_mut(document.body[index]).paragraph();
    ASSERT_TRUE(paragraph);
    doc::InlineObject::NoteRef ref;
    ref.kind = doc::NoteKind::Footnote;
    ref.id = 999;
    ASSERT_TRUE(doc::insert_object_in_paragraph(*paragraph, 0, doc::InlineObject{ref}, text_props()));
}

DocLayout lay_out(const doc::Document& document, LayoutContext& context)
{
    DocLayout layout;
    layout_document(layout, document, context, print_layout_options(NumeralMode::Arabic));
    return layout;
}

// Page by page and item by item, positions and line ranges; paragraph layouts by their lines, as
// layouts made in another context are other objects.
void expect_same_geometry(const DocLayout& got, const DocLayout& want)
{
    ASSERT_EQ(got.pages.size(), want.pages.size());
    for (std::size_t p = 0; p < got.pages.size(); ++p) {
        const LayoutPage& a = got.pages[p];
        const LayoutPage& b = want.pages[p];
        EXPECT_EQ(a.number, b.number) << "page " << p;
        EXPECT_EQ(a.first_block, b.first_block) << "page " << p;
        EXPECT_EQ(a.body_rect, b.body_rect) << "page " << p;
        ASSERT_EQ(a.body.size(), b.body.size()) << "page " << p;
        for (std::size_t i = 0; i < a.body.size(); ++i) {
            const auto* ra = a.body[i].get_if<LineRun>();
            const auto* rb = b.body[i].get_if<LineRun>();
            ASSERT_EQ(ra == nullptr, rb == nullptr) << "page " << p << " item " << i;
            if (!ra) {
                EXPECT_EQ(a.body[i].value.index(), b.body[i].value.index()) << "page " << p << " item " << i;
                continue;
            }
            EXPECT_EQ(ra->path, rb->path) << "page " << p << " item " << i;
            EXPECT_EQ(ra->story, rb->story) << "page " << p << " item " << i;
            EXPECT_EQ(ra->first_line, rb->first_line) << "page " << p << " item " << i;
            EXPECT_EQ(ra->end_line, rb->end_line) << "page " << p << " item " << i;
            EXPECT_EQ(ra->origin, rb->origin) << "page " << p << " item " << i;
            EXPECT_EQ(ra->para->lines, rb->para->lines) << "page " << p << " item " << i;
        }
        EXPECT_EQ(a.header.size(), b.header.size()) << "page " << p;
        EXPECT_EQ(a.footer.size(), b.footer.size()) << "page " << p;
    }
}

struct EditCase {
    const char* name;
    std::function<doc::Document()> make;
    std::function<void(doc::Document&)> edit;
};

// Each keystroke leaves the paragraph's previous layout in the cache; a long run of typing must
// not keep them all.
TEST(Relayout, TypingKeepsOnlySoManyOldLayouts)
{
    doc::Document document = doc::new_document();
    document.body.clear();
    for (int i = 0; i < 3; ++i)
        document.body.push_back(doc::share_block(doc::Block(lines_para(2))));
    LayoutContext context;
    (void)lay_out(document, context);
    std::size_t most = 0;
    // More keystrokes than the floor and the stale allowance together, so the cache must shed some.
    for (int i = 0; i < 1800; ++i) {
        type_into(document, 1, "x");
        (void)lay_out(document, context);
        most = std::max(most, context.paragraph_cache.size() + context.width_cache.size());
    }
    EXPECT_LE(most, 1024 + kMaxStaleLayouts);
    EXPECT_GT(most, kMaxStaleLayouts) << "old layouts stay a while";
    const std::uint64_t misses = context.cache_misses;
    (void)lay_out(document, context);
    EXPECT_EQ(context.cache_misses, misses) << "what the last layout used is kept";
}

TEST(Relayout, EditedLayoutEqualsAFreshOne)
{
    if (!fonts::family_installed(kFace))
        GTEST_SKIP() << "Liberation Serif is not installed";
    const auto plain = [] { return plain_document(150); };
    const auto noted = [] { return noted_document(150); };
    const auto tabled = [] { return table_document(100); };
    const EditCase cases[] = {
        {"nothing changed", plain, [](doc::Document&) {}},
        {"at the start", plain, [](doc::Document& d) { type_into(d, 0, "x"); }},
        {"in the middle", plain, [](doc::Document& d) { type_into(d, 75, "x"); }},
        {"at the end", plain, [](doc::Document& d) { type_into(d, 149, "x"); }},
        {"a line more", plain, [](doc::Document& d) { d.body[75] = block_of(lines_para(7)); }},
        {"a page more", plain, [](doc::Document& d) { d.body[75] = block_of(lines_para(60)); }},
        {"a page less", plain,
         [](doc::Document& d) {
             d.body.erase(d.body.begin() + 40, d.body.begin() + 60);
         }},
        {"a paragraph inserted", plain,
         [](doc::Document& d) { d.body.insert(d.body.begin() + 75, block_of(lines_para(1))); }},
        {"a paragraph removed", plain, [](doc::Document& d) { d.body.erase(d.body.begin() + 75); }},
        {"before a kept paragraph", plain, [](doc::Document& d) { d.body[80] = block_of(lines_para(3)); }},
        {"notes: in the middle", noted, [](doc::Document& d) { type_into(d, 75, "x"); }},
        {"notes: a line more before a note", noted,
         [](doc::Document& d) { d.body[70] = block_of(lines_para(6)); }},
        {"notes: a page more", noted, [](doc::Document& d) { d.body[30] = block_of(lines_para(60)); }},
        {"notes: the note's paragraph", noted, [](doc::Document& d) { type_into(d, 60, "x"); }},
        {"notes: a reference added", noted, [](doc::Document& d) { add_note_reference(d, 58); }},
        {"notes: a reference removed", noted, [](doc::Document& d) { d.body[71] = block_of(lines_para(3)); }},
        {"table: a cell", tabled,
         [](doc::Document& d) {
             doc::Table& table = *doc::make_block_mut(d.body[50]).table();
             table.rows[30].cells[1].blocks[0] = block_of(lines_para(2, "edited"));
         }},
        {"table: a cell grows", tabled,
         [](doc::Document& d) {
             doc::Table& table = *doc::make_block_mut(d.body[50]).table();
             table.rows[10].cells[0].blocks[0] = block_of(lines_para(9, "edited"));
         }},
        {"table: a paragraph after it", tabled, [](doc::Document& d) { type_into(d, 70, "x"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        doc::Document document = c.make();
        LayoutContext context;
        const DocLayout before = lay_out(document, context);
        c.edit(document);
        const DocLayout edited = lay_out(document, context);

        // The same context without the record of the last layout pours every block; its paragraph
        // layouts are the same cached objects, so the pages must be equal item for item.
        context.flow_record.reset();
        const DocLayout poured = lay_out(document, context);
        EXPECT_EQ(edited.pages, poured.pages);
        EXPECT_EQ(edited.index, poured.index);

        LayoutContext fresh;
        expect_same_geometry(edited, lay_out(document, fresh));
    }
}

// Laid out again and again as edits come, each layout building on the one before.
TEST(Relayout, ASeriesOfEditsStaysEqualToFreshLayouts)
{
    if (!fonts::family_installed(kFace))
        GTEST_SKIP() << "Liberation Serif is not installed";
    doc::Document document = noted_document(120);
    LayoutContext context;
    (void)lay_out(document, context);
    const std::size_t edits[] = {60, 61, 10, 119, 60, 0, 35, 36};
    for (std::size_t round = 0; round < std::size(edits); ++round) {
        SCOPED_TRACE(round);
        if (round % 3 == 2)
            document.body[edits[round]] = block_of(lines_para(static_cast<int>(round) + 2));
        else
            type_into(document, edits[round], "ab ");
        const auto misses = context.cache_misses;
        const DocLayout edited = lay_out(document, context);
        EXPECT_GE(context.cache_misses, misses + 1);
        LayoutContext fresh;
        expect_same_geometry(edited, lay_out(document, fresh));
    }
}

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
