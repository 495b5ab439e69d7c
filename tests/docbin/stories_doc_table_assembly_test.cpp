/*
 * Covers fields, bookmarks, text boxes and headers by reading whole built documents, and table
 * assembly by calling assemble_doc_blocks() on paragraph records made by hand. For the tables,
 * add_row() appends the records of one row and shape_of() turns the result into a short string, so
 * a case is just rows and the expected shape.
 */
#include "stories_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::docbin {
namespace {

using namespace stories_fixtures;

TEST(ReadDocStories, AFieldResultAcrossParagraphsStaysText)
{
    // 0x13 opens a field, 0x14 parts its instruction from its result and 0x15 closes it. The
    // paragraph mark inside the result keeps the field from being a single object, so its start
    // and end become objects of their own in two paragraphs.
    auto doc = read_ok(main_text(u"\x13TOC \\o\x14" u"Intro\rBody\x15\r"));
    const doc::Paragraph& first = para(doc.body, 0);
    EXPECT_EQ(first.text(), "\uFFFCIntro");
    ASSERT_EQ(first.objects().size(), 1u);
    const auto* start = std::get_if<doc::InlineObject::FieldStart>(&first.objects()[0].value);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->instr, "TOC \\o");
    const doc::Paragraph& second = para(doc.body, 1);
    EXPECT_EQ(second.text(), "Body\uFFFC");
    EXPECT_TRUE(std::holds_alternative<doc::InlineObject::FieldEnd>(second.objects().at(0).value));
}

TEST(ReadDocStories, BookmarksAroundText)
{
    DocBuilder b = main_text(u"see here\r");
    // Positions 4 to 8 enclose "here". The other three are left out: an empty name, an end before
    // its start, and a name of 41 characters, one more than Word allows.
    b.bookmarks = {{u"mark", 4, 8}, {u"", 0, 1}, {u"back", 5, 2}, {std::u16string(41, u'x'), 0, 1}};
    auto doc = read_ok(b);
    const doc::Paragraph& p = para(doc.body, 0);
    EXPECT_EQ(p.text(), "see \uFFFChere\uFFFC");
    ASSERT_EQ(p.objects().size(), 2u);
    EXPECT_EQ(std::get<doc::InlineObject::BookmarkStart>(p.objects()[0].value).name, "mark");
    EXPECT_EQ(std::get<doc::InlineObject::BookmarkEnd>(p.objects()[1].value).name, "mark");
}

TEST(ReadDocStories, TextBoxesBecomeParts)
{
    std::u16string text = u"body\r";
    text += u"boxed\r";
    DocBuilder b = main_text(text);
    // main_text() counted all 11 characters as the main story; the last 6 belong to the text
    // boxes.
    b.ccp_text = 5;
    b.ccp_txbx = 6;
    // Positions count from the start of the text box story. The range 6 to 7 has id 0 and makes no
    // part.
    b.textbox_cps = {0, 6, 7};
    b.textbox_ids = {1025, 0};
    auto doc = read_ok(b);
    ASSERT_EQ(doc.parts->size(), 1u);
    const auto& part = doc.parts->begin()->second;
    EXPECT_EQ(part.kind, doc::PartKind::TextBox);
    EXPECT_EQ(part.blocks[0]->paragraph()->text(), "boxed");
}

// A row of cells with one paragraph each, closed by its row-end paragraph with the boundaries.
void add_row(std::vector<ParagraphRecord>& records, const std::vector<std::string>& cells, std::vector<float> boundaries)
{
    for (const auto& text : cells) {
        ParagraphRecord record{doc::new_paragraph(), {}, 0};
        record.paragraph.edit().text() = text;
        record.tap.inTable = true;
        record.tap.cellMark = true;
        records.push_back(std::move(record));
    }
    ParagraphRecord end{doc::new_paragraph(), {}, 0};
    end.tap.inTable = true;
    // The row end carries a cell mark too, but it closes the row and must not become one more
    // cell.
    end.tap.cellMark = true;
    end.tap.rowEnd = true;
    end.tap.cellBoundaries = std::move(boundaries);
    records.push_back(std::move(end));
}

// "grid | spans of row 1 | ..." with "^n" for columns skipped before a row.
std::string shape_of(const doc::Table& table)
{
    std::string out;
    for (float w : table.grid)
        out += (out.empty() ? "" : ",") + std::to_string(static_cast<int>(w));
    for (const auto& row : table.rows) {
        out += " |";
        if (row.props.gridBefore)
            out += " ^" + std::to_string(row.props.gridBefore);
        for (const auto& cell : row.cells)
            out += " " + std::to_string(cell.props.span);
    }
    return out;
}

TEST(DocTableAssembly, RowsThatCutTheWidthDifferentlyShareOneGrid)
{
    struct Row {
        std::vector<std::string> cells;
        std::vector<float> boundaries;
    };
    struct Case {
        std::string name;
        std::vector<Row> rows;
        std::string shape;
    };
    // The grid has a column between each two neighbouring boundaries of all rows. With 0, 200, 300
    // and 0, 100, 200, 300 that makes three columns of 100, and the cell from 0 to 200 spans two.
    // Boundaries 100 and 100.5 count as one, and a row that starts at 100 skips one column.
    const Case cases[] = {
        {"same boundaries in every row", {{{"a", "b"}, {0, 100, 200}}, {{"c", "d"}, {0, 100, 200}}}, "100,100 | 1 1 | 1 1"},
        {"a merged cell written as one wide cell",
         {{{"total", "n"}, {0, 200, 300}}, {{"a", "b", "c"}, {0, 100, 200, 300}}},
         "100,100,100 | 2 1 | 1 1 1"},
        {"widths rounded apart by less than a point",
         {{{"a", "b"}, {0, 100, 200}}, {{"c", "d"}, {0, 100.5f, 200.25f}}},
         "100,100 | 1 1 | 1 1"},
        {"a row that starts further right",
         {{{"a", "b"}, {0, 100, 200}}, {{"c"}, {100, 200}}},
         "100,100 | 1 1 | ^1 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ParagraphRecord> records;
        for (const auto& row : c.rows)
            add_row(records, row.cells, row.boundaries);
        const doc::BlockList blocks = assemble_doc_blocks(std::move(records));
        ASSERT_EQ(blocks.size(), 1u);
        const doc::Table* table = blocks[0]->table();
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(shape_of(*table), c.shape);
    }
}

TEST(ReadDocStories, AHeaderStoryLosesOnlyItsClosingMark)
{
    struct Case {
        std::u16string header;
        std::vector<std::string> paragraphs;
    };
    // A header's text ends with its last paragraph mark and one extra, which would show as an
    // empty paragraph if kept. Empty paragraphs further in are content, so "A\r\rB\r\r" keeps the
    // one between A and B.
    const Case cases[] = {
        {u"Head\r\r", {"Head"}},
        {u"\r\r", {""}},
        {u"A\r\rB\r\r", {"A", "", "B"}},
        // A story without the extra mark keeps all it has.
        {u"Head\r", {"Head"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.header.begin(), c.header.end()));
        std::u16string text = u"body\r";
        const auto ccp_text = static_cast<std::uint32_t>(text.size());
        const auto length = static_cast<std::uint32_t>(c.header.size());
        // One more mark closes the header story as a whole, which is why ccp_hdd is length + 1.
        text += c.header + u"\r";
        DocBuilder b = main_text(text);
        b.ccp_text = ccp_text;
        b.ccp_hdd = length + 1;
        b.sections = {{ccp_text, {}}};
        // Six separators, then the odd header of the one section over the whole story.
        b.header_cps = {0, 0, 0, 0, 0, 0, 0, 0, length, length, length, length, length, length + 1};
        auto doc = read_ok(b);
        ASSERT_TRUE(doc.lastSection.headers.primary.has_value());
        const auto& header = doc.parts->find(*doc.lastSection.headers.primary)->second;
        std::vector<std::string> paragraphs;
        for (const auto& block : header.blocks)
            paragraphs.push_back(block->paragraph()->text());
        EXPECT_EQ(paragraphs, c.paragraphs);
    }
}

}
}
