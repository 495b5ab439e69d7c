/*
 * Copies ranges between two positions and checks the shape of the resulting fragment. When both
 * ends lie in the same block list, the copy keeps tables whole and cuts only the outer paragraphs.
 * When one end is inside a table cell, the copy is a flat list of paragraphs.
 */
#include "edits_fragment_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::doc {
namespace {

using namespace edits_fragment_fixtures;

// The section is empty but present, so a non-null pointer in a copy shows that it was carried
// over.
Paragraph with_section(std::string_view text)
{
    Paragraph paragraph = text_paragraph(text);
    paragraph.edit().section() = SectionProps{};
    return paragraph;
}

TEST(CopyRange, CutsParagraphsOfOneList)
{
    const Document doc = doc_of({with_section("Hello"), with_section("World")});
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        const Pos a = body_pos(0, 2);
        const Pos b = body_pos(1, 3);
        const Fragment fragment = reversed ? copy_range(doc, b, a) : copy_range(doc, a, b);
        ASSERT_EQ(fragment.blocks.size(), 2u);
        EXPECT_EQ(fragment.blocks[0].paragraph()->text(), "llo");
        // The range runs past the end of the first paragraph, so its section comes along; the
        // second is cut before its end and loses its own.
        EXPECT_NE(fragment.blocks[0].paragraph()->section(), nullptr);
        EXPECT_EQ(fragment.blocks[1].paragraph()->text(), "Wor");
        EXPECT_EQ(fragment.blocks[1].paragraph()->section(), nullptr);
    }
}

TEST(CopyRange, FlattensARangeAcrossATable)
{
    const Document doc = doc_of({with_section("ab"), Block(one_cell("cell")), text_paragraph("end")});
    // The path {1, 0, 0, 0} reads as block 1, row 0, cell 0, block 0 in that cell.
    const Fragment fragment = copy_range(doc, body_pos(0, 1), Pos{StoryRef::body(), {1, 0, 0, 0}, 2});
    ASSERT_EQ(fragment.blocks.size(), 2u);
    const std::vector<std::string> texts{"b", "ce"};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(fragment.blocks[i].is_paragraph());
        EXPECT_EQ(fragment.blocks[i].paragraph()->text(), texts[i]);
        EXPECT_EQ(fragment.blocks[i].paragraph()->section(), nullptr);
    }
}

TEST(CopyRange, CopiesWholeTablesOfOneList)
{
    const Document doc = doc_of({text_paragraph("ab"), Block(one_cell("cell")), text_paragraph("cd")});
    const Fragment fragment = copy_range(doc, body_pos(0, 1), body_pos(2, 1));
    ASSERT_EQ(fragment.blocks.size(), 3u);
    EXPECT_TRUE(fragment.blocks[1].is_table());
    // Ends in different stories give an empty fragment.
    EXPECT_EQ(copy_range(doc, body_pos(0, 0), Pos{StoryRef::part(2), {0}, 0}).blocks.size(), 0u);
}

}
}
