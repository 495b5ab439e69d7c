/*
 * Lays out whole documents to check where notes land when the reference is not in plain body text
 * of a single section: inside a table cell, and in a section followed by another. Both tests build
 * on the 72 to 720 pt letter body and 12 pt lines of the fixtures, so each expected number is a
 * sum of line and separator heights.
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

TEST(NoteArea, FootnoteInATableCellIsPlacedWithItsRow)
{
    REQUIRE_FACE();
    doc::Document document = letter();
    const auto id = add_note(document, doc::PartKind::Footnote, 2);
    doc::Table table;
    // Sixty rows of 12 pt need 720 pt against a 648 pt body, so the table must divide even without
    // the note.
    for (int r = 0; r < 60; ++r) {
        doc::Row row;
        doc::Cell cell;
        cell.blocks.push_back(block(r == 20 ? referencing(1, id, doc::NoteKind::Footnote) : lines_para(1)));
        row.cells.push_back(std::move(cell));
        table.rows.push_back(std::move(row));
    }
    document.body.push_back(doc::share_block(doc::Block(std::move(table))));
    const DocLayout layout = lay_out(document);
    ASSERT_EQ(layout.pages.size(), 2U);
    EXPECT_EQ(story_runs(layout.pages[0], doc::StoryRef::part(id)).size(), 1U);
    // The note takes 36 pt (separator and two lines), three rows' worth: 51 rows stay on page one.
    std::size_t rows_on_first = 0;
    // A path of four steps marks a paragraph inside a cell; each cell holds one single-line
    // paragraph, so runs count rows: (648 - 36) / 12 = 51.
    for (const auto* run : story_runs(layout.pages[0], doc::StoryRef::body()))
        rows_on_first += run->path.size() == 4 ? 1 : 0;
    EXPECT_EQ(rows_on_first, 51U);
}

TEST(NoteArea, EndnotesAtTheSectionOrTheDocumentEnd)
{
    REQUIRE_FACE();
    for (const auto position : {doc::NotePos::SectEnd, doc::NotePos::DocEnd}) {
        SCOPED_TRACE(static_cast<int>(position));
        doc::Document document = letter();
        document.settings.make_mut().endnotePr.pos = position;
        const auto id = add_note(document, doc::PartKind::Endnote, 1);
        // A first section ending on a continuous break, then a second one.
        doc::Paragraph first = referencing(1, id, doc::NoteKind::Endnote);
        // Copied before lastSection turns continuous below, so only the second section gets that
        // start and both share one page.
        doc::SectionProps section = document.lastSection;
        first.edit().section() = base::Box<doc::SectionProps>(section);
        document.body.push_back(block(std::move(first)));
        document.lastSection.start = doc::SectionStart::Continuous;
        document.body.push_back(block(lines_para(1, "second")));
        const DocLayout layout = lay_out(document);
        ASSERT_EQ(layout.pages.size(), 1U);
        const auto notes = story_runs(layout.pages[0], doc::StoryRef::part(id));
        ASSERT_EQ(notes.size(), 1U);
        const auto body = story_runs(layout.pages[0], doc::StoryRef::body());
        ASSERT_EQ(body.size(), 2U);
        // 12 pt below the text a 144 pt line, 8 pt below it the note.
        const float text_bottom = position == doc::NotePos::SectEnd ? 84 : 96;
        EXPECT_NEAR(notes[0]->origin.y, text_bottom + 20, 0.01);
        const auto lines = rules(layout.pages[0]);
        ASSERT_EQ(lines.size(), 1U);
        EXPECT_NEAR(lines[0]->from.y, text_bottom + 12, 0.01);
        // Only here does the second section follow the note: 84 + 12 + 8 + 12 = 116.
        if (position == doc::NotePos::SectEnd) {
            EXPECT_NEAR(body[1]->origin.y, text_bottom + 32, 0.01);
        }
    }
}

}
}
