/*
 * Checks what copying a range takes along and how a single paragraph is inserted. A copied
 * fragment must stand on its own, so it leaves out half controls and carries the text boxes its
 * shapes refer to.
 */
#include "edits_fragment_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::doc {
namespace {

using namespace edits_fragment_fixtures;

TEST(CopyRange, DropsControlMarkersWithoutPartners)
{
    Paragraph paragraph = text_paragraph("ab");
    MUST(insert_object_in_paragraph(paragraph, 1, InlineObject{InlineObject::ControlStart{}}, CharProps{}));
    // The start marker fills bytes 1 to 3, b is at 4 and the end marker begins at 5. Copying up to
    // 4 takes only the start, which is dropped, while copying up to 8 takes both.
    MUST(insert_object_in_paragraph(paragraph, 5, InlineObject{InlineObject::ControlEnd{}}, CharProps{}));
    const Document doc = doc_of({std::move(paragraph)});
    const Fragment inner = copy_range(doc, body_pos(0, 0), body_pos(0, 4));
    EXPECT_EQ(inner.blocks[0].paragraph()->text(), "a");
    const Fragment whole = copy_range(doc, body_pos(0, 0), body_pos(0, 8));
    EXPECT_EQ(whole.blocks[0].paragraph()->objects().size(), 2u);
}

TEST(CopyRange, TakesTheTextBoxesShapesShow)
{
    Document doc = doc_of({showing_text_box(5)});
    auto& parts = doc.parts.make_mut();
    // Box 5 holds a shape that shows box 6, so the search has to follow references inside boxes as
    // well. Box 7 is not shown by anything and stays behind.
    parts[5] = Part{PartKind::TextBox, {share_block(Block(showing_text_box(6)))}, {}};
    parts[6] = Part{PartKind::TextBox, {share_block(Block(text_paragraph("inner")))}, {}};
    parts[7] = Part{PartKind::TextBox, {share_block(Block(text_paragraph("unused")))}, {}};
    const Fragment fragment = copy_range(doc, body_pos(0, 0), body_pos(0, 4));
    ASSERT_EQ(fragment.text_boxes.size(), 2u);
    EXPECT_TRUE(fragment.text_boxes.contains(5));
    EXPECT_TRUE(fragment.text_boxes.get(6)->blocks[0].shares_with(doc.parts->get(6)->blocks[0]));
}

TEST(InsertBlocks, OneParagraphMergesIntoTheTarget)
{
    Document doc = doc_of({styled("Hello", "Quote")});
    Fragment fragment;
    fragment.blocks.emplace_back(styled("abc", "Heading1"));
    const auto result = insert_blocks_at(doc, body_pos(0, 2), fragment);
    ASSERT_TRUE(result.has_value());
    // The caret lands after the inserted text, 2 + 3 = 5. The target paragraph keeps its own style
    // and the fragment's is dropped.
    EXPECT_EQ(*result, body_pos(0, 5));
    ASSERT_EQ(doc.body.size(), 1u);
    EXPECT_EQ(text_at(doc, {0}), "Heabcllo");
    EXPECT_EQ(paragraph_at(doc, StoryRef::body(), {0})->props().style, OptStr("Quote"));
}

}
}
