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

// The lines of the note's runs on a page.
std::size_t note_lines(const LayoutPage& page, std::uint32_t id)
{
    std::size_t lines = 0;
    for (const auto* run : story_runs(page, doc::StoryRef::part(id)))
        lines += run->end_line - run->first_line;
    return lines;
}

TEST(NoteArea, AReferencingLineStaysWhenTheFirstLineOfItsLastNoteFits)
{
    REQUIRE_FACE();
    struct Case {
        const char* name;
        int filler;                         // 12 pt lines above the two-line referencing paragraph
        std::vector<int> notes;             // lines of each note referenced by its second line
        std::size_t lines_on_one;           // of the referencing paragraph
        std::vector<std::size_t> on_one;    // note lines on page one, per note
    };
    // The body runs from 72 to 720; the separator is 12 pt.
    const Case cases[] = {
        // Line two ends at 696: it, the separator and the note's first line reach 720 exactly.
        {"first note line fits", 50, {3}, 2, {1}},
        // Line two would end at 708: not even the note's first line fits below it.
        {"no note line fits", 51, {3}, 1, {0}},
        // Line two ends at 672: the first note whole and the second's first line fit.
        {"two notes, the last divided", 48, {2, 3}, 2, {2, 1}},
        // Line two would end at 684: the first note fits but nothing of the second.
        {"two notes, the last not begun", 49, {2, 3}, 1, {0, 0}},
        // The earlier note would have to be divided: the line moves with both.
        {"two notes, the first too tall", 48, {4, 1}, 1, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc::Document document = letter();
        std::vector<std::uint32_t> ids;
        for (const int lines : c.notes)
            ids.push_back(add_note(document, doc::PartKind::Footnote, lines));
        document.body.push_back(block(lines_para(c.filler, "filler")));
        document.body.push_back(block(referencing_all(2, ids, doc::NoteKind::Footnote)));
        const DocLayout layout = lay_out(document);
        ASSERT_EQ(layout.pages.size(), 2U);
        const auto body = story_runs(layout.pages[0], doc::StoryRef::body());
        ASSERT_EQ(body.size(), 2U);
        EXPECT_EQ(body[1]->end_line, c.lines_on_one);
        bool divided = false;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(note_lines(layout.pages[0], ids[i]), c.on_one[i]);
            EXPECT_EQ(note_lines(layout.pages[1], ids[i]), static_cast<std::size_t>(c.notes[i]) - c.on_one[i]);
            divided = divided || (c.on_one[i] > 0 && c.on_one[i] < static_cast<std::size_t>(c.notes[i]));
        }
        // The notes of page one sit in the body's last pt, below the line that references them.
        for (const auto id : ids) {
            for (const auto* run : story_runs(layout.pages[0], doc::StoryRef::part(id))) {
                EXPECT_GE(run->origin.y, body[1]->origin.y + 12 * static_cast<float>(body[1]->end_line));
                EXPECT_LE(run->origin.y + 12 * static_cast<float>(run->end_line - run->first_line), 720.01);
            }
        }
        // A divided note goes on under the full-width continuation separator.
        const auto second_rules = rules(layout.pages[1]);
        ASSERT_EQ(second_rules.size(), 1U);
        EXPECT_NEAR(second_rules[0]->to.x - second_rules[0]->from.x, divided ? 468 : 144, 0.01);
    }
}

TEST(NoteArea, AForcedLineHoldsTheLimitAtItsBottom)
{
    REQUIRE_FACE();
    // A line at the top of a page whose note is taller than the body: the room kept for the note
    // would put the limit far above the body top; it stays at the line's bottom instead, where
    // the note area begins.
    doc::Document document = letter();
    const auto id = add_note(document, doc::PartKind::Footnote, 80);
    document.body.push_back(block(referencing(1, id, doc::NoteKind::Footnote)));
    LayoutContext context;
    const LayoutOptions options = print_layout_options(NumeralMode::Arabic);
    LayoutState state;
    state.document = &document;
    state.context = &context;
    state.options = &options;
    const doc::SectionProps section = document.lastSection;
    PageFlow flow;
    flow.section = &section;
    begin_page(flow, 0, section.marginTop);
    place_paragraph_block(state, flow, document.body[0], 0, section.marginTop);
    ASSERT_EQ(flow.pending_notes.size(), 1U);
    EXPECT_NEAR(flow.cursor_y, 84, 0.01);
    EXPECT_NEAR(flow.limit_bottom, 84, 0.01);
}

}
}
