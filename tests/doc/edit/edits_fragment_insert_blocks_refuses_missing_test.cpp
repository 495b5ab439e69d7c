/*
 * Checks the refusals of block insertion and what happens to text boxes on the way in. An error
 * must leave the document as it was, and a successful insert must leave the fragment as it was.
 */
#include "edits_fragment_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::doc {
namespace {

using namespace edits_fragment_fixtures;

// The first object must be a shape, otherwise the lookup throws and the test fails. An empty
// result means the shape shows no text box.
std::optional<std::uint32_t> shown_story(const Paragraph& paragraph)
{
    return std::get<InlineObject::Shape>(paragraph.objects().at(0).value).story;
}

TEST(InsertBlocks, RefusesAMissingParagraph)
{
    Document doc = doc_of({text_paragraph("Hello")});
    const Document before = doc;
    Fragment fragment;
    fragment.blocks.emplace_back(text_paragraph("x"));
    const auto result = insert_blocks_at(doc, body_pos(4, 0), fragment);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), ModelError::no_paragraph("4"));
    EXPECT_EQ(doc, before);
    // An empty fragment succeeds even at a missing paragraph and returns the position unchanged.
    EXPECT_EQ(*insert_blocks_at(doc, body_pos(4, 0), Fragment{}), body_pos(4, 0));
}

TEST(InsertBlocks, CopiesTextBoxesToNewParts)
{
    Document doc = doc_of({text_paragraph("Hello")});
    Fragment fragment;
    fragment.blocks.emplace_back(showing_text_box(5));
    // This shape refers to a box that the fragment does not carry.
    fragment.blocks.emplace_back(showing_text_box(40));
    TextBody body;
    body.anchor = TextBodyAnchor::Bottom;
    body.next = 9;
    fragment.text_boxes.insert_or_assign(5, Part{PartKind::TextBox, {share_block(Block(text_paragraph("box")))}, body});
    const Fragment before = fragment;
    ASSERT_TRUE(insert_blocks_at(doc, body_pos(0, 5), fragment).has_value());
    EXPECT_EQ(fragment, before);
    const auto shown = shown_story(*paragraph_at(doc, StoryRef::body(), {0}));
    ASSERT_TRUE(shown.has_value());
    // The box gets a new id and the inserted shape is pointed at it, while the fragment still says
    // 5.
    EXPECT_NE(*shown, 5u);
    const Part* part = doc.parts->get(*shown);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->kind, PartKind::TextBox);
    EXPECT_EQ(part->body.anchor, TextBodyAnchor::Bottom);
    // The anchor is copied, but the link to box 9 is cleared, since that id belongs to the source.
    EXPECT_FALSE(part->body.next.has_value());
    EXPECT_EQ(part->blocks[0]->paragraph()->text(), "box");
    // Text box 40 is neither in the fragment nor in the document.
    EXPECT_FALSE(shown_story(*paragraph_at(doc, StoryRef::body(), {1})).has_value());
}

}
}
