/*
 * Inserts and removes blocks, text and inline objects, and checks the rules that the block lists
 * and the object list keep. A list stays non-empty and ends in a paragraph, so a removal can add
 * an empty one. Objects stand in the same order as their characters in the text. Documents share
 * blocks, so what one returns must not change another.
 */
#include "model_edit_fixtures.h"

#include <gtest/gtest.h>

using namespace model_edit_fixtures;

namespace {

TEST(InsertBlockAt, AppendsAtTheLengthAndFailsBeyond)
{
    Document doc = doc_with({para("a"), para("b")});
    // An index equal to the length appends. The cell further down holds one block, so 1 would
    // still be accepted there and 2 is refused.
    MUST(insert_block_at(doc, StoryRef::body(), {2}, Block(paragraph_from_text("c", {}))));
    MUST(insert_block_at(doc, StoryRef::body(), {0}, Block(paragraph_from_text("0", {}))));
    EXPECT_EQ(body_texts(doc), (std::vector<std::string>{"0", "a", "b", "c"}));

    Document cells = doc_with({table_of_cells({{para("x")}}), para("")});
    auto err = insert_block_at(cells, StoryRef::body(), {0, 0, 0, 2}, Block(new_paragraph()));
    ASSERT_FALSE(err);
    EXPECT_EQ(err.error().message(), "no paragraph at 0/0/0/2");
}

TEST(RemoveBlockAt, KeepsListsNonEmptyAndEndingInAParagraph)
{
    Document doc = doc_with({table_of_cells({{para("only")}}), para("after")});
    // The cell loses its only block and gets an empty paragraph in its place.
    const Block removed = MUST(remove_block_at(doc, StoryRef::body(), {0, 0, 0, 0}));
    EXPECT_EQ(removed.paragraph()->text(), "only");
    const auto& cell = doc.body[0]->table()->rows[0].cells[0].blocks;
    ASSERT_EQ(cell.size(), 1u);
    EXPECT_EQ(cell[0]->paragraph()->text(), "");

    // Without "after" the body would end in the table, so an empty paragraph is added behind it.
    MUST(remove_block_at(doc, StoryRef::body(), {1}));
    EXPECT_EQ(body_texts(doc), (std::vector<std::string>{"<table>", ""}));
}

TEST(RemoveBlockAt, CopiesABlockOtherCopiesStillHold)
{
    Document doc = doc_with({para("shared"), para("b")});
    const Document copy = doc;
    Block removed = MUST(remove_block_at(doc, StoryRef::body(), {0}));
    // The copy still holds this block, so the removed one must be separate for the added "!" not
    // to reach it.
    removed.paragraph()->edit().text() += "!";
    EXPECT_EQ(copy.body[0]->paragraph()->text(), "shared");
    EXPECT_EQ(body_texts(doc), (std::vector<std::string>{"b"}));
}

TEST(InsertTextAt, DropsObjectCharacters)
{
    Document doc = doc_with({para("xy")});
    // The literal is split because "b" is a hex digit and would otherwise become part of the
    // escape before it. Two bytes remain after the object character is dropped, so the position
    // moves from 1 to 3.
    const Pos after = MUST(insert_text_at(doc, body_pos(0, 1), "a\xEF\xBF\xBC" "b", {}));
    EXPECT_EQ(after, body_pos(0, 3));
    EXPECT_EQ(body_para(doc, 0).text(), "xaby");
}

TEST(InsertObjectAt, TakesItsPlaceAmongTheObjects)
{
    Document doc = doc_with({para("abcdef")});
    MUST(insert_object_at(doc, body_pos(0, 0), InlineObject{InlineObject::BookmarkStart{"first"}}, {}));
    // "\uFFFC" "abcdef": the second object goes after f, at 9.
    MUST(insert_object_at(doc, body_pos(0, 9), InlineObject{InlineObject::BookmarkStart{"last"}}, {}));
    // The first object fills bytes 0 to 2, so offset 6 lies after "abc". The new object goes
    // between the other two in the list, and the returned position is 6 + 3 = 9.
    const Pos after = MUST(insert_object_at(doc, body_pos(0, 6), InlineObject{InlineObject::BookmarkStart{"mid"}}, {}));
    EXPECT_EQ(after, body_pos(0, 9));
    const auto& objects = body_para(doc, 0).objects();
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(std::get<InlineObject::BookmarkStart>(objects[1].value).name, "mid");
}

}
