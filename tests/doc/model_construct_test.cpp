/*
 * Checks how documents are built from plain text, how normalizing restores required paragraphs,
 * and what the queries on bookmarks, counts and group names return. Several tests also check block
 * sharing with shares_with, since equal content alone would not reveal a needless copy.
 */
#include "model_construct_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace model_construct_fixtures;

TEST(DocumentFromPlainText, OneParagraphPerLine)
{
    struct Case {
        const char* name;
        std::string_view text;
        std::vector<std::string> paragraphs;
    };
    // CRLF counts as one break, and a final line feed opens an empty last paragraph. Carriage
    // returns without a line feed are dropped and break nothing.
    const Case cases[] = {
        {"empty", "", {""}},
        {"crlf and final line feed", "a\r\nb\n", {"a", "b", ""}},
        {"carriage returns alone", "x\r\r", {"x"}},
        {"object characters dropped", "a\xEF\xBF\xBC" "b", {"ab"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(body_texts(document_from_plain_text(c.text)), c.paragraphs);
    }
}

// A text of many blank lines costs a handle per line: the empty paragraphs share one block, and a
// change to one of them leaves the others as they were.
TEST(DocumentFromPlainText, BlankLinesShareOneBlockUntilOneChanges)
{
    Document doc = document_from_plain_text("a\n\n\nb\n");
    ASSERT_EQ(body_texts(doc), (std::vector<std::string>{"a", "", "", "b", ""}));
    EXPECT_TRUE(doc.body[1].shares_with(doc.body[2]));
    EXPECT_TRUE(doc.body[1].shares_with(doc.body[4]));
    EXPECT_FALSE(doc.body[0].shares_with(doc.body[3]));
    // make_block_mut gives body[2] a block of its own before the insert; writing to the shared
    // block would change paragraphs 1 and 4 too.
    ASSERT_TRUE(insert_text_in_paragraph(*make_block_mut(doc.body[2]).paragraph(), 0, "c", {}).has_value());
    EXPECT_EQ(body_texts(doc), (std::vector<std::string>{"a", "", "c", "b", ""}));
    EXPECT_TRUE(doc.body[1].shares_with(doc.body[4]));
}

TEST(NormalizeDocument, RestoresBodyCellsAndParts)
{
    // The body and the outer cell both end in a table, and each must gain an empty paragraph after
    // it.
    Document doc = doc_with({para("a"), one_cell_table({one_cell_table({para("inner")})})});
    const std::uint32_t id = add_part_or_zero(doc, PartKind::Footer, {para("f")});
    // Emptied by hand, because add_part never leaves a part without a paragraph.
    doc.parts.make_mut().get(id)->blocks.clear();
    normalize_document(doc);
    EXPECT_EQ(body_texts(doc), (std::vector<std::string>{"a", "<table>", ""}));
    const auto& cell = doc.body[1]->table()->rows[0].cells[0].blocks;
    ASSERT_EQ(cell.size(), 2u);
    EXPECT_EQ(cell[1]->paragraph()->text(), "");
    EXPECT_EQ(doc.parts->get(id)->blocks.size(), 1u);

    Document plain = doc_with({para("only")});
    // The copy shares its blocks with plain, so the check below shows that normalizing a sound
    // document detaches nothing.
    const Document before = plain;
    normalize_document(plain);
    EXPECT_EQ(plain, before);
    EXPECT_TRUE(plain.body[0].shares_with(before.body[0]));
}

TEST(Queries, BookmarksParagraphsAndWords)
{
    // The body holds six words: one, two, three, four, five and see. Table cells count, and the
    // objects add no words.
    Document doc = doc_with({para_with("one two", {{4, InlineObject{InlineObject::BookmarkStart{"mark"}}}}),
                             one_cell_table({para("three"), para("four five")}),
                             para_with("see", {{3, InlineObject{InlineObject::NoteRef{NoteKind::Footnote, 1, ""}}}})});
    const std::uint32_t note = MUST(add_part(doc, PartKind::Footnote, {para("note words")}));
    // The reference in the body already names note 1, so the part must get that id.
    ASSERT_EQ(note, 1u);
    MUST(add_part(doc, PartKind::Header, {para("not counted")}));
    doc.body.push_back(para(""));

    EXPECT_EQ(bookmark_list(doc), (std::vector<BookmarkEntry>{{"mark", body_pos(0, 4)}}));
    // Two paragraphs in the cell, two with objects and the empty last one make five; the table
    // itself is not counted.
    EXPECT_EQ(paragraph_count(doc.body), 5u);
    EXPECT_EQ(story_word_count(doc, StoryRef::body()), 6u);
    EXPECT_EQ(story_word_count(doc, StoryRef::part(9)), 0u);
    // The body's six words plus two from the footnote; the header is left out.
    EXPECT_EQ(document_word_count(doc), 8u);
}

TEST(Queries, EveryoneGroup)
{
    for (const char* yes : {"everyone", "EVERYONE", "Everyone"})
        EXPECT_TRUE(is_everyone_group(yes)) << yes;
    // Only case is ignored: a trailing space is not trimmed.
    for (const char* no : {"everyone ", "every one", "", "editors"})
        EXPECT_FALSE(is_everyone_group(no)) << no;
}
