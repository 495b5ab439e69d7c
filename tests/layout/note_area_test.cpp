/*
 * Checks the basic footnote rules: where the area sits, how a long note divides between pages, and
 * which notes are carried when room runs out. The first two tests lay out whole documents and read
 * back runs and rules. The last one fills a PageFlow by hand and calls note_reserve and
 * place_page_footnotes directly, so it depends on neither fonts nor line breaking.
 */
#include "layout/notes/note_area.h"

#include "note_area_fixtures.h"

#include "doc/construct.h"
#include "doc/paragraph.h"
#include "fonts/resolve.h"
#include "layout/page_driver.h"
#include "layout/para/para_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::layout {
namespace {

using namespace note_area_fixtures;

TEST(NoteArea, FootnoteSitsAtThePageFootOrBeneathTheText)
{
    REQUIRE_FACE();
    struct Case {
        doc::NotePos position;
        float area_top;  // the top of the note area
    };
    // One 12 pt body line and a 12 pt note under the default 12 pt separator.
    for (const Case c : {Case{doc::NotePos::PageBottom, 720 - 24}, Case{doc::NotePos::BeneathText, 84}}) {
        SCOPED_TRACE(static_cast<int>(c.position));
        doc::Document document = letter();
        document.settings.make_mut().footnotePr.pos = c.position;
        const auto id = add_note(document, doc::PartKind::Footnote, 1);
        document.body.push_back(block(referencing(1, id, doc::NoteKind::Footnote)));
        const DocLayout layout = lay_out(document);
        ASSERT_EQ(layout.pages.size(), 1U);
        const auto notes = story_runs(layout.pages[0], doc::StoryRef::part(id));
        ASSERT_EQ(notes.size(), 1U);
        // The note starts below the 12 pt separator, whose rule runs through its middle: at the
        // page foot the area opens at 696, the rule lies at 702 and the note at 708.
        EXPECT_NEAR(notes[0]->origin.y, c.area_top + 12, 0.01);
        EXPECT_NEAR(notes[0]->origin.x, 72, 0.01);
        const auto lines = rules(layout.pages[0]);
        ASSERT_EQ(lines.size(), 1U);
        EXPECT_NEAR(lines[0]->from.y, c.area_top + 6, 0.01);
        EXPECT_NEAR(lines[0]->to.x - lines[0]->from.x, 144, 0.01);
    }
}

TEST(NoteArea, ALongFootnoteContinuesUnderTheContinuationSeparator)
{
    REQUIRE_FACE();
    doc::Document document = letter();
    // Eighty lines are 960 pt, more than a whole 648 pt body, so the note has to divide.
    const auto id = add_note(document, doc::PartKind::Footnote, 80);
    document.body.push_back(block(referencing(1, id, doc::NoteKind::Footnote)));
    const DocLayout layout = lay_out(document);
    ASSERT_EQ(layout.pages.size(), 2U);
    const auto first = story_runs(layout.pages[0], doc::StoryRef::part(id));
    const auto second = story_runs(layout.pages[1], doc::StoryRef::part(id));
    ASSERT_EQ(first.size(), 1U);
    ASSERT_EQ(second.size(), 1U);
    // Page one: 648 pt of body, 12 of them the body line and 12 the separator: 52 note lines.
    EXPECT_EQ(first[0]->end_line, 52U);
    // The second run starts where the first ended, so no line is lost or repeated.
    EXPECT_EQ(second[0]->first_line, 52U);
    EXPECT_EQ(second[0]->end_line, 80U);
    const auto lines = rules(layout.pages[1]);
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_NEAR(lines[0]->to.x - lines[0]->from.x, 468, 0.01);
    // The remaining 80 - 52 = 28 lines take 336 pt and still stand on the page foot, starting at
    // 384.
    EXPECT_NEAR(second[0]->origin.y + 12 * 28, 720, 0.01);
}

// Notes built from plain rectangles: a note of `lines` 12 pt line boxes has no line runs, so the
// cases below exercise the geometry alone.
NoteEntry boxed(std::uint32_t id, float height)
{
    NoteEntry note;
    note.note_id = id;
    note.height = height;
    note.items.push_back(Fill{Rect{0, 0, 100, height}, doc::Rgb{}});
    // The picture spans the full height, which leaves the note without a height to break at.
    note.items.push_back(PictureBox{});
    note.items.back().get_if<PictureBox>()->rect = Rect{0, 0, 100, height};
    return note;
}

TEST(NoteArea, WhatDoesNotFitIsCarriedInOrder)
{
    doc::SectionProps section;
    section.marginLeft = 72;
    section.gutter = 0;
    PageFlow flow;
    flow.section = &section;
    flow.pages.emplace_back();
    flow.body_top = 72;
    flow.body_bottom = 720;
    flow.pending_notes = {boxed(1, 600), boxed(2, 100), boxed(3, 10)};
    // Computed after the pending notes and body bounds are set, since the reserve is worked out
    // from the flow.
    flow.limit_bottom = flow.body_bottom - note_reserve(flow);
    place_page_footnotes(flow);
    EXPECT_TRUE(flow.pending_notes.empty());
    // The 600 pt note leaves at most 48 of 648 pt, too little for the 100 pt one. The third, only
    // 10 pt, is carried as well, because placing it would put note 3 ahead of note 2.
    ASSERT_EQ(flow.carried_notes.size(), 2U);
    EXPECT_EQ(flow.carried_notes[0].note_id, 2U);
    EXPECT_EQ(flow.carried_notes[1].note_id, 3U);

    // A picture that cannot be cut, first on its page, is placed whole.
    PageFlow alone;
    alone.section = &section;
    alone.pages.emplace_back();
    alone.body_top = 72;
    alone.body_bottom = 720;
    // At 900 pt it is taller than the 648 pt body, so carrying it to a page of the same size would
    // gain nothing.
    alone.pending_notes = {boxed(4, 900)};
    alone.limit_bottom = alone.body_bottom - note_reserve(alone);
    place_page_footnotes(alone);
    EXPECT_TRUE(alone.carried_notes.empty());
    EXPECT_TRUE(note_break_heights(boxed(4, 900)).empty());
}

}
}
