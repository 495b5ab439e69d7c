#include "doc/control.h"

#include "base/try.h"
#include "doc/block.h"
#include "doc/paragraph.h"
#include "doc/story.h"

#include "fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace calvera::doc {
namespace {

using namespace calvera::doc_test;

ContentControl control_named(std::string tag, bool block = false, ControlLock lock = ControlLock::Unlocked)
{
    ContentControl control;
    control.tag = std::move(tag);
    control.block = block;
    control.lock = lock;
    return control;
}

// '[' a ControlStart (tagged with the next letter of `tags`), ']' a ControlEnd, '{' a block-level
// ControlStart, anything else itself.
Paragraph marked(std::string_view pattern, std::string_view tags = "abcdefgh")
{
    Paragraph paragraph = new_paragraph();
    std::size_t next_tag = 0;
    for (const char c : pattern) {
        const std::uint64_t end = paragraph.text().size();
        if (c == '[' || c == '{') {
            InlineObject object{InlineObject::ControlStart{
                control_named(std::string(1, tags[next_tag++ % tags.size()]), c == '{')}};
            MUST(insert_object_in_paragraph(paragraph, end, std::move(object), CharProps{}));
        } else if (c == ']') {
            MUST(insert_object_in_paragraph(paragraph, end, InlineObject{InlineObject::ControlEnd{}}, CharProps{}));
        } else {
            MUST(insert_text_in_paragraph(paragraph, end, std::string(1, c), CharProps{}));
        }
    }
    return paragraph;
}

Table one_cell_row(std::vector<Paragraph> cells)
{
    Table table;
    Row row;
    for (Paragraph& paragraph : cells) {
        Cell cell;
        cell.blocks.push_back(share_block(Block(std::move(paragraph))));
        row.cells.push_back(std::move(cell));
        table.grid.push_back(72);
    }
    table.rows.push_back(std::move(row));
    return table;
}

TEST(ContentControls, PairsMarkersOfOneParagraph)
{
    const Document doc = doc_of({marked("A[xyz]B")});
    const auto entries = content_controls_in_story(doc, StoryRef::body());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].start, body_pos(0, 1));
    EXPECT_EQ(entries[0].end, body_pos(0, 7));
    EXPECT_EQ(entries[0].depth, 0u);
    EXPECT_EQ(entries[0].control.tag, "a");

    struct Case {
        std::uint64_t off;
        bool inside;
    };
    for (const Case c : {Case{4, true}, Case{7, true}, Case{1, false}, Case{10, false}}) {
        SCOPED_TRACE(c.off);
        EXPECT_EQ(content_control_at(doc, body_pos(0, c.off)).has_value(), c.inside);
    }
}

TEST(ContentControls, ListsInnerControlFirstAndFindsIt)
{
    const Document doc = doc_of({marked("[[a]]")});
    const auto entries = content_controls_in_story(doc, StoryRef::body());
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].control.tag, "b");
    EXPECT_EQ(entries[0].depth, 1u);
    EXPECT_EQ(entries[1].control.tag, "a");
    EXPECT_EQ(entries[1].depth, 0u);
    const auto at = content_control_at(doc, body_pos(0, 6));
    ASSERT_TRUE(at.has_value());
    EXPECT_EQ(at->control.tag, "b");
}

TEST(ContentControls, UnpairedMarkersDoNotDisturbOthers)
{
    const Document doc = doc_of({marked("][x]["), marked("y")});
    const auto entries = content_controls_in_story(doc, StoryRef::body());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].start, body_pos(0, 3));
    EXPECT_EQ(entries[0].end, body_pos(0, 7));
}

TEST(ContentControls, TableBoundariesConsumeTheirPartners)
{
    Table closing = one_cell_row({marked("x")});
    closing.controls.close = 1;
    Table wrapping = one_cell_row({marked("y")});
    wrapping.controls.open.push_back(control_named("t"));
    wrapping.controls.close = 1;
    const Document doc = doc_of({marked("["), Block(std::move(closing)), Block(std::move(wrapping)), marked("z")});
    EXPECT_TRUE(content_controls_in_story(doc, StoryRef::body()).empty());
    const auto events = collect_control_events(doc.body);
    const auto pairing = pair_control_events(events);
    EXPECT_EQ(pairing.pairs.size(), 2u);
    EXPECT_TRUE(pairing.unmatched.empty());
}

TEST(ContentControls, NeverPairAcrossCells)
{
    const Document doc = doc_of({Block(one_cell_row({marked("[a"), marked("b]")}))});
    EXPECT_TRUE(content_controls_in_story(doc, StoryRef::body()).empty());
}

TEST(ContentControls, FindsControlsInsideCells)
{
    const Document doc = doc_of({marked("x"), Block(one_cell_row({marked("p"), marked("[q]")}))});
    const auto entries = content_controls_in_story(doc, StoryRef::body());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].start.path, (BlockPath{1, 0, 1, 0}));
    EXPECT_EQ(content_control_at(doc, Pos{StoryRef::body(), {1, 0, 1, 0}, 4})->control.tag, "a");
}

TEST(ContentControls, MissingPartGivesNothing)
{
    const Document doc = doc_of({marked("[x]")});
    EXPECT_TRUE(content_controls_in_story(doc, StoryRef::part(9)).empty());
    EXPECT_FALSE(content_control_at(doc, Pos{StoryRef::part(9), {0}, 3}).has_value());
    EXPECT_FALSE(content_control_at(doc, body_pos(4, 0)).has_value());
}

TEST(ContentControls, CaretLeavesBlockStartMarkers)
{
    const Document doc = doc_of({marked("{{ab]]")});
    struct Case {
        std::uint64_t from;
        std::uint64_t to;
    };
    for (const Case c : {Case{0, 6}, Case{3, 6}, Case{6, 6}, Case{7, 7}}) {
        SCOPED_TRACE(c.from);
        EXPECT_EQ(caret_inside_block_controls(doc, body_pos(0, c.from)).off, c.to);
    }
}

TEST(ContentControls, CaretLeavesBlockEndMarkers)
{
    const Document doc = doc_of({marked("{{ab]]"), marked("[c]")});
    EXPECT_EQ(caret_inside_block_controls(doc, body_pos(0, 14)).off, 8u);
    // An inline control's end is not a block boundary.
    EXPECT_EQ(caret_inside_block_controls(doc, body_pos(1, 7)).off, 7u);
    EXPECT_EQ(caret_inside_block_controls(doc, body_pos(5, 7)), body_pos(5, 7));
}

TEST(ContentControls, ControlAtMutChangesTheRecordAndTheStamp)
{
    Document doc = doc_of({marked("x[y]")});
    const Document before = doc;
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
    const Document empty_head = doc_of({marked("x["), marked("cd]")});
    EXPECT_EQ(content_control_text(empty_head, content_controls_in_story(empty_head, StoryRef::body())[0]), "cd");
}

TEST(ContentControls, TextShowsWhatObjectsCarry)
{
    Paragraph paragraph = marked("[a]");
    InlineObject field{InlineObject::Field{"PAGE", "7"}};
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
        std::get<InlineObject::ControlStart>(edit.objects()[0].value).control.lock = ControlLock::ContentLocked;
        std::get<InlineObject::ControlStart>(edit.objects()[2].value).control.lock = ControlLock::SdtLocked;
    }
    EXPECT_EQ(editable_control_count(doc), 1u);
    doc.parts.make_mut()[3] = Part{PartKind::Header, {share_block(Block(marked("[h]")))}, {}};
    EXPECT_EQ(editable_control_count(doc), 2u);
    const std::vector<StoryRef> stories{StoryRef::part(3)};
    EXPECT_EQ(count_editable_controls(doc, stories, 5), 6u);
}

}
}
