/*
 * Checks the functions that walk a story: sections, paragraph paths, ranges and path helpers. A
 * path is a block index, followed for each nested table by row, cell and block, so valid paths
 * have 1, 4, 7 and so on entries. Reading order is the order of these paths, and the range tests
 * depend on it. Most tests use table_doc, while the depth and marker tests build their own input.
 */
#include "model_story_fixtures.h"

#include <gtest/gtest.h>

using namespace model_story_fixtures;

namespace {

TEST(StorySections, ListsSectionBreaksThenTheLastSection)
{
    Document doc = doc_with({para("a"), para("b"), para("c")});
    ASSERT_EQ(section_list(doc).size(), 1u);
    // The last section is listed with the last block of the body, index 2 of three.
    EXPECT_EQ(section_list(doc)[0].block, 2u);

    SectionProps landscape;
    landscape.landscape = true;
    {
        // make_block_mut comes first so that a shared block would be copied before the write. The
        // braces end the life of the edit object before the paragraph is read again.
        auto edit = make_block_mut(doc.body[0]).paragraph()->edit();
        edit.section() = landscape;
    }
    const auto sections = section_list(doc);
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0].block, 0u);
    EXPECT_TRUE(sections[0].props.landscape);
    // The block that carries the break still belongs to the section it closes, so block 0 is in
    // section 0 and block 1 in section 1. An index past the end gives 0, not the last section.
    EXPECT_EQ(section_index_of_block(doc, 0), 0u);
    EXPECT_EQ(section_index_of_block(doc, 1), 1u);
    EXPECT_EQ(section_index_of_block(doc, 9), 0u);
}

TEST(StoryWalks, ParagraphPathsStopBelowLevelSixteen)
{
    // Seventeen tables nested inside each other: the paragraph in the innermost cell is at level 17.
    BlockList inner{para("deep")};
    // Each pass wraps the list in one more table, which adds three entries to the path and one
    // level.
    for (int i = 0; i < 17; ++i)
        inner = BlockList{table({{std::move(inner)}})};
    Document doc = doc_with({para("top"), inner[0]});
    const auto paths = story_paragraph_paths(doc, StoryRef::body());
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0], BlockPath{0});
    // The table that is too deep adds no text, but it still takes up a line, hence the newline
    // after "top".
    EXPECT_EQ(story_plain_text(doc, StoryRef::body(), PlainTextMode::Visible), "top\n");

    // Sixteen levels are still walked.
    BlockList reachable{para("deep")};
    for (int i = 0; i < 16; ++i)
        reachable = BlockList{table({{std::move(reachable)}})};
    doc.body = {reachable[0], para("end")};
    EXPECT_EQ(story_paragraph_paths(doc, StoryRef::body()).size(), 2u);
}

TEST(StoryWalks, RangesOfParagraphs)
{
    Document doc = table_doc();
    const Pos in_cell{StoryRef::body(), {1, 0, 1, 0}, 0};
    // The ends are given in reverse, and the result still runs in reading order from "y" through
    // "p" and "q" to "b", with both end paragraphs included.
    EXPECT_EQ(paragraphs_in_range(doc, body_pos(2, 1), in_cell),
              (std::vector<BlockPath>{{1, 0, 1, 0}, {1, 1, 0, 0}, {1, 1, 0, 1}, {2}}));
    EXPECT_EQ(paragraphs_in_range(doc, body_pos(0, 1), body_pos(0, 0)), (std::vector<BlockPath>{{0}}));
    // A range across two stories has no paragraphs.
    EXPECT_TRUE(paragraphs_in_range(doc, body_pos(0, 0), Pos{StoryRef::part(1), {0}, 0}).empty());

    // From the end of one paragraph to the very start of the next: only the first is selected.
    EXPECT_EQ(selected_paragraph_paths(doc, body_pos(0, 1), Pos{StoryRef::body(), {1, 0, 0, 0}, 0}),
              (std::vector<BlockPath>{{0}}));
    // An empty selection keeps its paragraph even at offset 0, unlike the end of a longer
    // selection.
    EXPECT_EQ(selected_paragraph_paths(doc, body_pos(2, 0), body_pos(2, 0)), (std::vector<BlockPath>{{2}}));
}

TEST(StoryWalks, PathHelpers)
{
    EXPECT_EQ(table_path_of({2}), std::nullopt);
    EXPECT_EQ(table_path_of({2, 0, 1, 0}), (TablePathOf{{2}, 0, 1}));
    // With two nested tables the last three entries are row 4, cell 5 and block 6. The row and
    // cell belong to the inner table, whose own path is {2, 0, 1, 3}.
    EXPECT_EQ(table_path_of({2, 0, 1, 3, 4, 5, 6}), (TablePathOf{{2, 0, 1, 3}, 4, 5}));
    EXPECT_EQ(with_last_index({}, 4), BlockPath{});
    EXPECT_EQ(with_last_index({1, 2, 3, 4}, 9), (BlockPath{1, 2, 3, 9}));
    // A path sorts before longer paths that start with it, so a table comes before its cells, and
    // these come before the next block.
    EXPECT_TRUE(path_less({1}, {1, 0, 0, 0}));
    EXPECT_TRUE(path_less({1, 0, 0, 5}, {2}));
    EXPECT_FALSE(path_less({2}, {2}));
    // The story is compared before the path: the body comes before parts, and parts go by number,
    // so part 1 at block 5 precedes part 2 at block 0.
    EXPECT_EQ(ordered_range(body_pos(3, 0), Pos{StoryRef::part(1), {0}, 0}).start, body_pos(3, 0));
    EXPECT_EQ(ordered_range(Pos{StoryRef::part(2), {0}, 0}, Pos{StoryRef::part(1), {5}, 0}).start.story,
              StoryRef::part(1));
    EXPECT_EQ(ordered_range(body_pos(1, 5), body_pos(1, 2)).start, body_pos(1, 2));
}

TEST(StoryWalks, SkipsFieldEndMarkers)
{
    Paragraph p = paragraph_from_text("ab", CharProps{});
    // Each object takes three bytes, so the inserts go to 1, 4 and 7, and "b" ends up at byte 10.
    MUST(insert_object_in_paragraph(p, 1, InlineObject{InlineObject::FieldEnd{}}, CharProps{}));
    MUST(insert_object_in_paragraph(p, 4, InlineObject{InlineObject::FieldEnd{}}, CharProps{}));
    MUST(insert_object_in_paragraph(p, 7, InlineObject{InlineObject::BookmarkEnd{"m"}}, CharProps{}));
    Document doc = doc_with({share_block(Block(std::move(p)))});
    // Both field ends are skipped, from 1 to 4 to 7, and the walk stops at the bookmark end. A
    // position in a missing paragraph comes back unchanged, as block 5 shows.
    EXPECT_EQ(skip_marker_objects(doc, body_pos(0, 1)), body_pos(0, 7));
    EXPECT_EQ(skip_marker_objects(doc, body_pos(0, 0)), body_pos(0, 0));
    EXPECT_EQ(skip_marker_objects(doc, body_pos(5, 1)), body_pos(5, 1));
}

}
