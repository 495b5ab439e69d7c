/*
 * Checks how control markers are paired into entries and how a position is matched to a control.
 * Markers in text and boundaries stored on tables feed the same pairing, but only controls with
 * both markers in text are listed in these cases. Lookups by position build on the same documents,
 * including nested controls, cells and places that do not exist. Offsets count bytes, with three
 * for a marker.
 */
#include "edits_control_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::doc {
namespace {

using namespace edits_control_fixtures;

TEST(ContentControls, PairsMarkersOfOneParagraph)
{
    const Document doc = doc_of({marked("A[xyz]B")});
    const auto entries = content_controls_in_story(doc, StoryRef::body());
    ASSERT_EQ(entries.size(), 1u);
    // The start marker fills bytes 1 to 3, xyz 4 to 6 and the end marker 7 to 9. An entry records
    // where the two markers begin.
    EXPECT_EQ(entries[0].start, body_pos(0, 1));
    EXPECT_EQ(entries[0].end, body_pos(0, 7));
    EXPECT_EQ(entries[0].depth, 0u);
    EXPECT_EQ(entries[0].control.tag, "a");

    struct Case {
        std::uint64_t off;
        bool inside;
    };
    // Inside runs from just after the start marker up to the beginning of the end marker, both
    // included. Offset 1 is still in front of the control and 10 is already behind it.
    for (const Case c : {Case{4, true}, Case{7, true}, Case{1, false}, Case{10, false}}) {
        SCOPED_TRACE(c.off);
        EXPECT_EQ(content_control_at(doc, body_pos(0, c.off)).has_value(), c.inside);
    }
}

TEST(ContentControls, ListsInnerControlFirstAndFindsIt)
{
    // Tags are handed out in opening order, so the outer control is a and the inner one b. The
    // inner entry comes first although its depth is higher, and offset 6, which lies in both,
    // resolves to the inner control.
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
    // The leading end marker and the trailing start marker have no partner. They must not take one
    // from the pair at 3 and 7.
    const Document doc = doc_of({marked("][x]["), marked("y")});
    const auto entries = content_controls_in_story(doc, StoryRef::body());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].start, body_pos(0, 3));
    EXPECT_EQ(entries[0].end, body_pos(0, 7));
}

TEST(ContentControls, TableBoundariesConsumeTheirPartners)
{
    // This table closes the control opened by the paragraph before it, and the next table opens
    // and closes its own. Both pairs have a table side, so they are matched but not listed as
    // entries.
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
    // A start in one cell and an end in the next stay unpaired even though they follow each other
    // in reading order.
    const Document doc = doc_of({Block(one_cell_row({marked("[a"), marked("b]")}))});
    EXPECT_TRUE(content_controls_in_story(doc, StoryRef::body()).empty());
}

TEST(ContentControls, FindsControlsInsideCells)
{
    const Document doc = doc_of({marked("x"), Block(one_cell_row({marked("p"), marked("[q]")}))});
    const auto entries = content_controls_in_story(doc, StoryRef::body());
    ASSERT_EQ(entries.size(), 1u);
    // The path goes block 1, row 0, cell 1, then block 0 within that cell.
    EXPECT_EQ(entries[0].start.path, (BlockPath{1, 0, 1, 0}));
    EXPECT_EQ(content_control_at(doc, Pos{StoryRef::body(), {1, 0, 1, 0}, 4})->control.tag, "a");
}

TEST(ContentControls, MissingPartGivesNothing)
{
    const Document doc = doc_of({marked("[x]")});
    // An unknown part and an unknown paragraph give an empty result instead of failing.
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
    // The start markers sit at 0 and 3, so a caret at either one moves forward to 6, where the
    // text begins. From 6 on it is already inside and stays put.
    for (const Case c : {Case{0, 6}, Case{3, 6}, Case{6, 6}, Case{7, 7}}) {
        SCOPED_TRACE(c.from);
        EXPECT_EQ(caret_inside_block_controls(doc, body_pos(0, c.from)).off, c.to);
    }
}

}
}
