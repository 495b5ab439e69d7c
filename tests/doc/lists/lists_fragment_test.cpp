#include "doc/edit/fragment_blocks.h"

#include "doc/paragraph.h"
#include "doc/story.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::doc {
namespace {

std::vector<std::string> paragraph_texts(const Fragment& fragment)
{
    std::vector<std::string> out;
    for (const Block& block : fragment.blocks)
        out.push_back(block.paragraph()->text());
    return out;
}

Block text_block(std::string_view text) { return Block(paragraph_from_text(text, CharProps{})); }

TEST(BlocksFromPlainText, MakesOneParagraphPerLine)
{
    using Texts = std::vector<std::string>;
    struct Case {
        std::string_view text;
        Texts expected;
    };
    const Case cases[] = {
        {"a\r\nb\r\n", {"a", "b", ""}},
        {"", {""}},
        {"x\r\r", {"x"}},
        {"one", {"one"}},
        {"\n", {"", ""}},
        {"a\rb\nc", {"a\rb", "c"}},  // only trailing carriage returns go
        {"\xEF\xBF\xBCobj", {"obj"}},
        {"\u0645\u0631\u062D\u0628\u0627\n\u0639\u0627\u0644\u0645", {"\u0645\u0631\u062D\u0628\u0627", "\u0639\u0627\u0644\u0645"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Fragment fragment = blocks_from_plain_text(c.text);
        EXPECT_EQ(paragraph_texts(fragment), c.expected);
        EXPECT_TRUE(fragment.text_boxes.empty());
    }
}

TEST(BlocksFromPlainText, LeavesTheParagraphsUnformatted)
{
    const Fragment fragment = blocks_from_plain_text("text\n");
    const Paragraph& first = *fragment.blocks[0].paragraph();
    ASSERT_EQ(first.runs().size(), 1u);
    EXPECT_EQ(*first.runs()[0].props, CharProps{});
    EXPECT_EQ(first.props(), ParaProps{});
    EXPECT_EQ(first.mark(), CharProps{});
    EXPECT_TRUE(fragment.blocks[1].paragraph()->runs().empty());
}

TEST(FragmentPlainText, JoinsParagraphsAndCells)
{
    Paragraph field = paragraph_from_text("", CharProps{});
    InlineObject::Field page;
    page.instr = "PAGE";
    page.result = "7";
    const InlineObject object{page};
    ASSERT_TRUE(insert_object_in_paragraph(field, 0, object, CharProps{}));

    Table table;
    table.grid = {72, 72};
    Row row;
    Cell left;
    left.blocks = {share_block(text_block("x"))};
    Cell right;
    right.blocks = {share_block(text_block("y"))};
    row.cells = {left, right};
    table.rows = {row};

    struct Case {
        const char* name;
        std::vector<Block> blocks;
        std::string expected;
    };
    const Case cases[] = {
        {"two paragraphs", {text_block("a"), text_block("b")}, "a\nb"},
        {"a field shows its result", {Block(field)}, "7"},
        {"a table row", {text_block("a"), Block(table)}, "a\nx\ty"},
        {"nothing", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fragment_plain_text(c.blocks), c.expected);
    }
}

TEST(DocumentFromBlocks, CopiesTheBlocksIntoANewDocument)
{
    Paragraph styled = paragraph_from_text("quoted", CharProps{});
    styled.edit().props().style = OptStr("NoSuchStyle");
    std::vector<Block> blocks = {Block(styled), text_block("second")};

    Document doc = document_from_blocks(blocks);
    ASSERT_EQ(doc.body.size(), 2u);
    EXPECT_EQ(*doc.body[0], blocks[0]);
    EXPECT_EQ(doc.body[0]->paragraph()->stamp(), blocks[0].paragraph()->stamp());
    EXPECT_EQ(doc.body[0]->paragraph()->props().style, "NoSuchStyle");
    EXPECT_EQ(story_plain_text(doc, StoryRef::body(), PlainTextMode::Visible), "quoted\nsecond");

    // Changing the document leaves the fragment's blocks alone.
    auto paragraph = paragraph_mut_at(doc, StoryRef::body(), {0});
    ASSERT_TRUE(paragraph);
    ASSERT_TRUE(insert_text_in_paragraph(**paragraph, 0, "un", CharProps{}));
    EXPECT_EQ(doc.body[0]->paragraph()->text(), "unquoted");
    EXPECT_EQ(blocks[0].paragraph()->text(), "quoted");
}

}
}
