/*
 * Checks how fragment_plain_text flattens blocks into one string: a newline between blocks, a tab
 * between the cells of a row, and a field as its result text. The field paragraph and the one-row
 * table are built first because the case table copies them.
 */
#include "lists_fragment_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::doc {
namespace {

using namespace lists_fragment_fixtures;

TEST(FragmentPlainText, JoinsParagraphsAndCells)
{
    Paragraph field = paragraph_from_text("", CharProps{});
    InlineObject::Field page;
    page.instr = "PAGE";
    page.result = "7";
    const InlineObject object{page};
    // The field goes into an empty paragraph, so the expected "7" can come only from its result,
    // not from surrounding text.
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

}
}
