/*
 * Checks that a document built from loose blocks has their content and can be edited without
 * changing them.
 */
#include "lists_fragment_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::doc {
namespace {

using namespace lists_fragment_fixtures;

TEST(DocumentFromBlocks, CopiesTheBlocksIntoANewDocument)
{
    Paragraph styled = paragraph_from_text("quoted", CharProps{});
    // A style name with no definition must come through as it is, neither dropped nor replaced.
    styled.edit().props().style = OptStr("NoSuchStyle");
    std::vector<Block> blocks = {Block(styled), text_block("second")};

    Document doc = document_from_blocks(blocks);
    ASSERT_EQ(doc.body.size(), 2u);
    EXPECT_EQ(*doc.body[0], blocks[0]);
    // An equal stamp shows that building the document does not count as an edit of the paragraph.
    EXPECT_EQ(doc.body[0]->paragraph()->stamp(), blocks[0].paragraph()->stamp());
    EXPECT_EQ(doc.body[0]->paragraph()->props().style, "NoSuchStyle");
    EXPECT_EQ(story_plain_text(doc, StoryRef::body(), PlainTextMode::Visible), "quoted\nsecond");

    // Changing the document leaves the fragment's blocks alone.
    auto paragraph = paragraph_mut_at(doc, StoryRef::body(), {0});
    ASSERT_TRUE(paragraph);
    // The edit must reach only the document's paragraph, even if both sides shared storage until
    // now.
    ASSERT_TRUE(insert_text_in_paragraph(**paragraph, 0, "un", CharProps{}));
    EXPECT_EQ(doc.body[0]->paragraph()->text(), "unquoted");
    EXPECT_EQ(blocks[0].paragraph()->text(), "quoted");
}

}
}
