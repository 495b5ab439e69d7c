/*
 * Exercises what can be done with content controls once they are found: moving a caret out of
 * block markers, editing a control record, reading the text inside, removing or repairing stray
 * markers, and counting editable controls. Documents come from marked patterns, where a marker
 * takes three bytes of paragraph text and a plain letter one, and the offsets below follow from
 * that. Tests that edit in place keep a copy or a stamp where they need to show what changed.
 */
#include "edits_control_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::doc {
namespace {

using namespace edits_control_fixtures;

TEST(ContentControls, CaretLeavesBlockEndMarkers)
{
    const Document doc = doc_of({marked("{{ab]]"), marked("[c]")});
    // The two end markers start at 8 and 11 and the text ends at 14, so the caret moves back past
    // both, to just after the letter b.
    EXPECT_EQ(caret_inside_block_controls(doc, body_pos(0, 14)).off, 8u);
    // An inline control's end is not a block boundary.
    EXPECT_EQ(caret_inside_block_controls(doc, body_pos(1, 7)).off, 7u);
    // A position whose paragraph does not exist comes back unchanged.
    EXPECT_EQ(caret_inside_block_controls(doc, body_pos(5, 7)), body_pos(5, 7));
}

TEST(ContentControls, ControlAtMutChangesTheRecordAndTheStamp)
{
    Document doc = doc_of({marked("x[y]")});
    const Document before = doc;
    // The stamp has to be read before control_at_mut, because the later check compares against it.
    // The lookup needs the exact offset of a start marker: offset 0 holds a letter, and paragraph
    // 3 does not exist.
    const std::uint64_t stamp = paragraph_at(doc, StoryRef::body(), {0})->stamp();
    EXPECT_EQ(control_at_mut(doc, body_pos(0, 0)), nullptr);
    EXPECT_EQ(control_at_mut(doc, body_pos(3, 1)), nullptr);
    ContentControl* control = control_at_mut(doc, body_pos(0, 1));
    ASSERT_NE(control, nullptr);
    control->title = "Name";
    EXPECT_EQ(content_controls_in_story(doc, StoryRef::body())[0].control.title, "Name");
    EXPECT_GT(paragraph_at(doc, StoryRef::body(), {0})->stamp(), stamp);
    EXPECT_EQ(content_controls_in_story(before, StoryRef::body())[0].control.title, "");
}

TEST(ContentControls, TextJoinsParagraphsWithLineFeeds)
{
    const Document spanning = doc_of({marked("x[ab"), marked("cd]y")});
    EXPECT_EQ(content_control_text(spanning, content_controls_in_story(spanning, StoryRef::body())[0]), "ab\ncd");
    // A first paragraph with nothing after the start marker adds no leading line feed.
    const Document empty_head = doc_of({marked("x["), marked("cd]")});
    EXPECT_EQ(content_control_text(empty_head, content_controls_in_story(empty_head, StoryRef::body())[0]), "cd");
}

TEST(ContentControls, TextShowsWhatObjectsCarry)
{
    Paragraph paragraph = marked("[a]");
    InlineObject field{InlineObject::Field{"PAGE", "7"}};
    // Offset 4 lies just before the end marker, so the field falls inside the control. Its result
    // 7 is read, not its instruction.
    MUST(insert_object_in_paragraph(paragraph, 4, std::move(field), CharProps{}));
    const Document doc = doc_of({std::move(paragraph)});
    EXPECT_EQ(content_control_text(doc, content_controls_in_story(doc, StoryRef::body())[0]), "a7");
}

TEST(ContentControls, RemovesStrayMarkersAndTableBoundaries)
{
    Table table = one_cell_row({marked("x")});
    table.controls.open = {control_named("t"), control_named("u")};
    table.controls.close = 2;
    Document doc = doc_of({marked("a[b]c]"), Block(std::move(table))});
    // Offsets refer to the text before the call: taking out the marker at 1 must not shift the one
    // at 9. The last value in a table entry selects an opening when true and a closing when false.
    // Two text markers, one opening and one closing make 4.
    const std::size_t removed = remove_stray_control_markers(
        doc, StoryRef::body(), {{{0}, 1}, {{0}, 9}, {{0}, 0}, {{7}, 0}},
        {{{1}, 0, true}, {{1}, 0, false}, {{1}, 5, true}});
    // Offset 0 holds a letter, path 7 does not exist and open entry 5 is not there.
    EXPECT_EQ(removed, 4u);
    EXPECT_EQ(paragraph_at(doc, StoryRef::body(), {0})->text(), "ab\xEF\xBF\xBC" "c");
    const Table& left = *table_at(doc, StoryRef::body(), {1});
    ASSERT_EQ(left.controls.open.size(), 1u);
    EXPECT_EQ(left.controls.open[0].tag, "u");
    EXPECT_EQ(left.controls.close, 1u);
}

TEST(ContentControls, RepairsFragmentBlocks)
{
    // The end marker in the second block pairs with the nearest start, so the unclosed one in the
    // first block stays stray and is removed with the early end marker.
    std::vector<Block> blocks{Block(marked("a]b[c")), Block(marked("[d]"))};
    EXPECT_EQ(repair_fragment_controls(blocks), 2u);
    EXPECT_EQ(blocks[0].paragraph()->text(), "abc");
    EXPECT_EQ(blocks[1].paragraph()->objects().size(), 2u);
}

TEST(ContentControls, CountsEditableControls)
{
    Document doc = doc_of({marked("[a][b]", "xy")});
    {
        Paragraph& paragraph = *doc.body[0].make_mut().paragraph();
        ParagraphEdit edit = paragraph.edit();
        // Objects alternate between start and end markers, so the second control starts at index
        // 2. ContentLocked takes a control out of the count, while SdtLocked leaves it in.
        std::get<InlineObject::ControlStart>(edit.objects()[0].value).control.lock = ControlLock::ContentLocked;
        std::get<InlineObject::ControlStart>(edit.objects()[2].value).control.lock = ControlLock::SdtLocked;
    }
    EXPECT_EQ(editable_control_count(doc), 1u);
    doc.parts.make_mut()[3] = Part{PartKind::Header, {share_block(Block(marked("[h]")))}, {}};
    EXPECT_EQ(editable_control_count(doc), 2u);
    const std::vector<StoryRef> stories{StoryRef::part(3)};
    // The last argument is a starting count: 5 plus the one control in the header gives 6.
    EXPECT_EQ(count_editable_controls(doc, stories, 5), 6u);
}

}
}
