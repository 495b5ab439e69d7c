/*
 * Splits paragraphs and then tries edits at positions that do not exist. A split leaves the text
 * before the offset in place, puts the rest in a new block right after it and returns the start of
 * that block. An edit with a bad position returns an error before it touches the document, so even
 * the sharing of blocks stays as it was.
 */
#include "model_edit_fixtures.h"

#include <gtest/gtest.h>

using namespace model_edit_fixtures;

namespace {

TEST(SplitParagraphAt, CutsAndMovesTheSection)
{
    struct Case {
        std::uint64_t off;
        std::vector<std::string> texts;
    };
    // Splitting at 0 or at the end still makes two paragraphs, one of them empty. The section
    // belongs to the end of the text, so it moves to the second paragraph in each case.
    for (const Case& c : {Case{0, {"", "Hello"}}, Case{2, {"He", "llo"}}, Case{5, {"Hello", ""}}}) {
        SCOPED_TRACE(c.off);
        Document doc = doc_with({para("Hello")});
        make_block_mut(doc.body[0]).paragraph()->edit().section() = SectionProps{};
        const Pos next = MUST(split_paragraph_at(doc, body_pos(0, c.off)));
        EXPECT_EQ(next, body_pos(1, 0));
        EXPECT_EQ(body_texts(doc), c.texts);
        EXPECT_EQ(body_para(doc, 0).section(), nullptr);
        EXPECT_NE(body_para(doc, 1).section(), nullptr);
    }
}

TEST(SplitParagraphAt, ReturnsThePathOfTheNewParagraph)
{
    Document doc = doc_with({table_of_cells({{para("0"), para("1"), para("2"), para("3"), para("four")}}), para("")});
    // Only the last index of the path grows, from 4 to 5; the table, row and cell stay the same.
    // "four" cut at 2 leaves "ur" in the new block.
    EXPECT_EQ(MUST(split_paragraph_at(doc, Pos{StoryRef::body(), {0, 0, 0, 4}, 2})),
              (Pos{StoryRef::body(), {0, 0, 0, 5}, 0}));
    EXPECT_EQ(paragraph_at(doc, StoryRef::body(), {0, 0, 0, 5})->text(), "ur");

    Document plain = doc_with({para("ab")});
    // An empty path works as well and reaches the only paragraph, so the new one is block 1.
    EXPECT_EQ(MUST(split_paragraph_at(plain, Pos{StoryRef::body(), {}, 1})), body_pos(1, 0));
}

TEST(PositionEdits, BadOffsetsFailAndChangeNothing)
{
    // The text has four bytes: offset 2 is inside the accented character, 4 is the end, and 5 is
    // already past it.
    Document doc = doc_with({para("a\xC3\xA9z")});  // é at bytes 1..2
    const Document before = doc;
    struct Case {
        const char* name;
        ModelError got;
        const char* want;
    };
    // The edits run while this array is built, one after the other on the same document. The
    // comparison after the loop therefore covers them together, and the body still has one block
    // when the later entries run: inserting at 1 would be accepted, but 2 is not.
    const Case cases[] = {
        {"split inside a character", split_paragraph_at(doc, body_pos(0, 2)).error(),
         "offset 2 is not a character boundary in the paragraph"},
        {"split past the end", split_paragraph_at(doc, body_pos(0, 9)).error(),
         "offset 9 is not a character boundary in the paragraph"},
        {"text past the end", insert_text_at(doc, body_pos(0, 5), "x", {}).error(),
         "offset 5 is not a character boundary in the paragraph"},
        {"object inside a character", insert_object_at(doc, body_pos(0, 2), InlineObject{InlineObject::FieldEnd{}}, {}).error(),
         "offset 2 is not a character boundary in the paragraph"},
        {"no paragraph", insert_text_at(doc, body_pos(3, 0), "x", {}).error(), "no paragraph at 3"},
        {"no story", insert_text_at(doc, Pos{StoryRef::part(9), {0}, 0}, "x", {}).error(), "no story Part(9)"},
        {"bold inside a character",
         edit_char_props_in_range(doc, body_pos(0, 0), body_pos(0, 2), [](CharProps& p) { p.bold = true; }).error(),
         "offset 2 is not a character boundary in the paragraph"},
        {"insert block too far", insert_block_at(doc, StoryRef::body(), {2}, Block(new_paragraph())).error(),
         "no paragraph at 2"},
        {"remove block too far", remove_block_at(doc, StoryRef::body(), {1}).error(), "no paragraph at 1"},
        {"remove from a missing part", remove_block_at(doc, StoryRef::part(4), {0}).error(), "no story Part(4)"},
        {"set a missing part", set_story_blocks(doc, StoryRef::part(7), {para("x")}).error(), "no story Part(7)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got.message(), c.want);
    }
    EXPECT_EQ(doc, before);
    // Equal content alone would also pass if a failed edit had copied the block first, so this
    // checks that both documents still hold the same one.
    EXPECT_TRUE(doc.body[0].shares_with(before.body[0]));  // not even unshared
}

}
