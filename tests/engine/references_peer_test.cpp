// A document built by the table, field and reference commands, saved as DOCX and read back by
// LibreOffice: its flat ODT holds our table rows, cells and spans, the table of contents entries,
// the notes with their marks, the bookmark, the sequence field and the index entry; its plain text
// shows what our cross-reference reads.

#include "soffice_peer.h"

#include "doc/construct.h"
#include "doc/paragraph.h"
#include "doc/props/resolve.h"
#include "doc/story.h"
#include "docx/write/write_docx.h"
#include "engine/executor.h"
#include "engine/session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::engine {
namespace {

using testing::block_with;
using testing::run;
std::string paragraph_text(const Session& session, std::uint32_t block)
{
    return doc::visible_text(*session.document.body[block]->paragraph());
}

// The texts of the body paragraphs in the contents entry styles (TOC1 to TOC9), in order.
std::vector<std::string> toc_texts(const Session& session)
{
    std::vector<std::string> out;
    for (const auto& block : session.document.body) {
        const auto* paragraph = block->paragraph();
        if (!paragraph)
            continue;
        const std::string_view style = doc::paragraph_style_id(paragraph->props());
        if (style.size() == 4 && style.starts_with("TOC") && style[3] >= '1' && style[3] <= '9')
            out.push_back(doc::visible_text(*paragraph));
    }
    return out;
}

// The text before the tab that leads to the page number.
std::string entry_text(std::string_view line)
{
    return std::string(line.substr(0, line.find('\t')));
}

std::string_view section_of(std::string_view xml, std::string_view tag)
{
    const std::size_t at = xml.find("<" + std::string(tag));
    return at == std::string_view::npos ? std::string_view() : testing::element_at(xml, at, tag);
}

TEST(ReferencesPeer, LibreOfficeReadsTheTablesFieldsAndReferencesTheCommandsBuilt)
{
    if (!testing::have_soffice())
        GTEST_SKIP() << "soffice is not installed; the check that LibreOffice reads our references is skipped";
    testing::PeerFolder folder("references_peer");

    auto session = session_new(doc::new_document());
    const std::vector<std::string> texts = {"Introduction", "Fruit grows on apple trees.", "Methods",
                                            "Counting by hand.", "Results", "See  for the figure.", "End."};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0)
            run(session, "text.newParagraph");
        run(session, "text.insert", json::Value::object({{"text", texts[i]}}));
    }
    for (const char* heading : {"Introduction", "Methods", "Results"}) {
        session.selection = selection_caret(doc::body_pos(block_with(session, heading), 0));
        run(session, "para.heading1");
    }
    // Notes, a bookmark and an index entry in the first body paragraph.
    const std::uint32_t fruit = block_with(session, "Fruit grows");
    session.selection = selection_caret(doc::body_pos(fruit, 11));
    run(session, "references.footnote", json::Value::object({{"text", "A footnote."}}));
    session.selection = selection_caret(doc::body_pos(fruit, 5));
    run(session, "references.endnote", json::Value::object({{"text", "An endnote."}, {"mark", "*"}}));
    const std::uint32_t counting = block_with(session, "Counting");
    session.selection = Selection{doc::body_pos(counting, 0), doc::body_pos(counting, 8)};
    run(session, "insert.bookmark", json::Value::object({{"name", "counting"}}));
    const std::string& counted = session.document.body[counting]->paragraph()->text();
    session.selection = selection_caret(doc::body_pos(counting, counted.find("hand") + 4));
    run(session, "references.markEntry", json::Value::object({{"entry", "hand"}}));

    // A 3 x 3 table after "Counting by hand.", its first row's first two cells merged across and its
    // last column's lower two cells merged down, with a caption below it.
    session.selection = selection_caret(doc::body_pos(counting, paragraph_text(session, counting).size()));
    run(session, "insert.table", json::Value::object({{"rows", 3}, {"cols", 3}}));
    const std::uint32_t table_block = counting + 1;
    ASSERT_TRUE(session.document.body[table_block]->is_table());
    const auto cell = [&](std::uint32_t row, std::uint32_t col) {
        return doc::Pos{doc::StoryRef::body(), {table_block, row, col, 0}, 0};
    };
    session.selection = Selection{cell(0, 0), cell(0, 1)};
    run(session, "table.merge");
    session.selection = Selection{cell(1, 2), cell(2, 2)};
    run(session, "table.merge");
    session.selection = selection_caret(cell(0, 0));
    run(session, "text.insert", json::Value::object({{"text", "Wide"}}));
    run(session, "references.caption", json::Value::object({{"label", "Figure"}, {"text", ": Counts"}}));

    // A cross-reference to the bookmark's text, a table of contents at the top and an index at the end.
    const std::uint32_t see = block_with(session, "See  for");
    session.selection = selection_caret(doc::body_pos(see, 4));
    run(session, "insert.crossReference",
        json::Value::object({{"to", "bookmark"}, {"target", "counting"}, {"show", "text"}}));
    session.selection = selection_caret(doc::body_pos(0, 0));
    run(session, "references.toc", json::Value::object({{"levels", 2}}));
    const std::uint32_t end = block_with(session, "End.");
    session.selection = selection_caret(doc::body_pos(end, 4));
    run(session, "references.index");
    run(session, "references.updateFields");

    const std::string reference_line = paragraph_text(session, block_with(session, "for the figure"));
    ASSERT_NE(reference_line, "See  for the figure.") << "the cross-reference shows nothing";
    std::vector<std::string> toc_entries;
    for (const auto& line : toc_texts(session))
        toc_entries.push_back(entry_text(line));
    // The three headings, and any the index brought with it.
    ASSERT_GE(toc_entries.size(), 3U) << ::testing::PrintToString(toc_entries);
    const doc::Table& ours = *session.document.body[block_with(session, "Counting") + 1]->table();

    ASSERT_TRUE(docx::save_docx(session.document, (folder.path() / "refs.docx").string()).has_value());
    const auto fodt = folder.convert("refs.docx", "fodt", "fodt");
    ASSERT_TRUE(fodt) << "LibreOffice wrote no flat ODT";
    const std::string_view xml = *fodt;

    // The table: our rows, our cells, and each merge as a span with the cells it covers.
    {
        const std::string_view table = section_of(xml, "table:table ");
        ASSERT_FALSE(table.empty());
        std::size_t cells = 0;
        std::size_t covered = 0;
        std::size_t column_spans = 0;
        std::size_t row_spans = 0;
        for (const auto& row : ours.rows) {
            for (const auto& c : row.cells) {
                const std::size_t span = std::max<std::uint32_t>(c.props.span, 1);
                if (c.props.vmerge == doc::VMerge::Continue) {
                    covered += span;
                    continue;
                }
                ++cells;
                covered += span - 1;
                column_spans += span > 1 ? 1 : 0;
                row_spans += c.props.vmerge == doc::VMerge::Restart ? 1 : 0;
            }
        }
        EXPECT_EQ(column_spans, 1U);
        EXPECT_EQ(row_spans, 1U);
        EXPECT_EQ(testing::count_of(table, "<table:table-row"), ours.rows.size());
        EXPECT_EQ(testing::count_of(table, "<table:table-cell"), cells);
        EXPECT_EQ(testing::count_of(table, "<table:covered-table-cell"), covered);
        EXPECT_EQ(testing::count_of(table, "table:number-columns-spanned=\"2\""), 1U);
        EXPECT_EQ(testing::count_of(table, "table:number-rows-spanned=\"2\""), 1U);
        EXPECT_NE(table.find(">Wide</text:p>"), std::string_view::npos);
    }

    // The table of contents: one entry for each of ours, with our texts.
    {
        const std::string_view toc = section_of(xml, "text:table-of-content ");
        ASSERT_FALSE(toc.empty()) << "LibreOffice found no table of contents";
        std::string body(section_of(toc, "text:index-body"));
        // The title is a paragraph of its own in the index body.
        if (const std::size_t title = body.find("<text:index-title"); title != std::string::npos)
            body.erase(title, testing::element_at(body, title, "text:index-title").size());
        std::vector<std::string> theirs;
        for (const auto& p : testing::odf_paragraphs("<office:body>" + body))
            if (!p.text.empty())
                theirs.push_back(entry_text(p.text));
        EXPECT_EQ(theirs, toc_entries);
    }

    // The notes with their marks and texts: the footnote numbered, the endnote with its own mark.
    {
        struct NoteCase {
            std::string note_class;
            std::string citation;
            std::string text;
        };
        const NoteCase notes[] = {{"footnote", "1", "A footnote."}, {"endnote", "*", "An endnote."}};
        EXPECT_EQ(testing::count_of(xml, "<text:note "), std::size(notes));
        for (const auto& n : notes) {
            SCOPED_TRACE(n.note_class);
            const std::size_t at = xml.find("<text:note text:id=");
            std::string_view note;
            for (std::size_t from = at; from != std::string_view::npos; from = xml.find("<text:note ", from + 1)) {
                if (testing::attribute_of(xml, from, "text:note-class") == n.note_class)
                    note = testing::element_at(xml, from, "text:note");
            }
            ASSERT_FALSE(note.empty());
            const std::size_t citation = note.find("<text:note-citation");
            ASSERT_NE(citation, std::string_view::npos);
            const std::string_view after = note.substr(note.find('>', citation) + 1);
            EXPECT_EQ(after.substr(0, after.find('<')), n.citation);
            EXPECT_NE(note.find(n.text), std::string_view::npos) << note;
        }
    }

    // The bookmark, the caption's sequence field and the index entry.
    EXPECT_NE(xml.find("text:name=\"counting\""), std::string_view::npos);
    {
        const std::size_t at = xml.find("<text:sequence ");
        ASSERT_NE(at, std::string_view::npos) << "no sequence field";
        EXPECT_EQ(testing::attribute_of(xml, at, "text:name"), "Figure");
        const std::string_view sequence = testing::element_at(xml, at, "text:sequence");
        EXPECT_NE(sequence.find(">1<"), std::string_view::npos) << sequence;
    }
    {
        const std::size_t at = xml.find("<text:alphabetical-index-mark");
        ASSERT_NE(at, std::string_view::npos) << "no index entry";
        // An index entry is written as Word writes it, with no result part; LibreOffice takes a
        // one-level entry for the mark's key and gives the mark a blank text of its own.
        const auto value = testing::attribute_of(xml, at, "text:string-value");
        const auto key = testing::attribute_of(xml, at, "text:key1");
        const std::string_view mark = xml.substr(at, xml.find('>', at) - at);
        EXPECT_EQ(key, std::optional<std::string>("hand")) << mark;
        EXPECT_TRUE(!value || value->find_first_not_of(' ') == std::string::npos) << mark;
    }

    // The cross-reference reads in LibreOffice's text as it reads in ours.
    const auto text = folder.convert("refs.docx", "txt:Text", "txt");
    ASSERT_TRUE(text) << "LibreOffice wrote no text";
    EXPECT_NE(text->find(reference_line), std::string::npos) << reference_line << "\n" << *text;
}

}
}
