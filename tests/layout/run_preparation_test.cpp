/*
 * Checks how notes get their numbers, which settings rule them, and in what order endnotes wait to
 * be placed. Numbering walks the body in document order and gives each note id an entry; the
 * digest sums up those entries, and the endnote queue is sorted from them. The tests build the
 * body from paragraphs with references, except the queue test, which writes the entries by hand.
 */
#include "layout/run_preparation.h"

#include "doc/construct.h"
#include "layout/para/para_layout.h"

#include "run_preparation_fixtures.h"

#include <gtest/gtest.h>

#include <optional>

namespace calvera::layout {
namespace {

using namespace run_preparation_fixtures;

using doc::NoteKind;

TEST(NumberNotes, RestartEachSectionInDocumentOrder)
{
    doc::Document document = doc::new_document();
    doc::SectionProps first;
    first.footnotePr.numRestart = doc::NoteRestart::EachSect;
    first.footnotePr.numStart = 3;
    // Restarting is set on each section separately, so the last section needs it as well as the
    // first.
    document.lastSection.footnotePr.numRestart = doc::NoteRestart::EachSect;
    // The third block carries the first section's properties, so blocks 0 to 2 form section 0 and
    // the last block is section 1.
    document.body = {
        block(note_paragraph({{1, NoteKind::Footnote}})),
        table_of(note_paragraph({{2, NoteKind::Footnote}})),
        block(ending_section(note_paragraph({{3, NoteKind::Footnote}}), first)),
        block(note_paragraph({{4, NoteKind::Footnote}, {5, NoteKind::Endnote}})),
    };
    const auto sections = doc::section_list(document);
    const NoteNumbers numbers = number_notes(document, sections, {});
    EXPECT_EQ(numbers.at(1).number, 3u);
    EXPECT_EQ(numbers.at(2).number, 4u);  // in a table cell, still in document order
    EXPECT_EQ(numbers.at(3).number, 5u);
    EXPECT_EQ(numbers.at(4).number, 1u);  // the last section starts again at its own start
    EXPECT_EQ(numbers.at(4).section, 1u);
    // The sequence does not restart with the section: this is the fourth footnote, though its
    // number is 1.
    EXPECT_EQ(numbers.at(4).sequence, 4u);
    EXPECT_EQ(numbers.at(5).number, 1u);  // endnotes count on their own
    EXPECT_EQ(numbers.at(5).format, doc::NumFormat::LowerRoman);
}

TEST(NumberNotes, RestartEachPageByThePagesOfThePreviousRun)
{
    doc::Document document = doc::new_document();
    // The restart is set in the document settings and not on the section, which has to take it
    // from there.
    document.settings.make_mut().footnotePr.numRestart = doc::NoteRestart::EachPage;
    document.body = {block(note_paragraph({{1, NoteKind::Footnote}, {2, NoteKind::Footnote}})),
                     block(note_paragraph({{3, NoteKind::Footnote}}))};
    const auto sections = doc::section_list(document);
    // Without pages from an earlier run there is nothing to restart by, so the numbers run on from
    // 1 to 3.
    const NoteNumbers first_run = number_notes(document, sections, {});
    EXPECT_EQ(first_run.at(3).number, 3u);
    // The map gives each note id its page: notes 1 and 2 share page 0, and note 3 on page 1 starts
    // again at 1.
    const NoteNumbers later = number_notes(document, sections, {{1, 0}, {2, 0}, {3, 1}});
    EXPECT_EQ(later.at(1).number, 1u);
    EXPECT_EQ(later.at(2).number, 2u);
    EXPECT_EQ(later.at(3).number, 1u);
    // The digest follows the numbers, not the map's order.
    EXPECT_NE(note_numbers_digest(first_run), note_numbers_digest(later));
    EXPECT_EQ(note_numbers_digest(later), note_numbers_digest(NoteNumbers(later.begin(), later.end())));
}

TEST(NoteSettings, StartIsClampedAndFormatsInherit)
{
    doc::Document document = doc::new_document();
    doc::SectionProps section;
    struct Case {
        std::optional<std::uint32_t> start;
        std::uint32_t effective;
    };
    // A start of 0 is raised to 1 and 100000 is cut to 32767; 9 lies within the range and stays,
    // and a start that is not set gives 1.
    for (const Case c : {Case{0, 1}, Case{100000, 32767}, Case{std::nullopt, 1}, Case{9, 9}}) {
        section.footnotePr.numStart = c.start;
        EXPECT_EQ(note_settings_for_section(document, section, NoteKindIndex::Footnote).start, c.effective);
    }
    section.endnotePr.pos = doc::NotePos::PageBottom;  // not an endnote position
    const NoteSettings endnotes = note_settings_for_section(document, section, NoteKindIndex::Endnote);
    // The unfit position is passed over and the endnotes go to the end of the document.
    EXPECT_EQ(endnotes.position, doc::NotePos::DocEnd);
    EXPECT_EQ(endnotes.format, doc::NumFormat::LowerRoman);
    // This position is valid for footnotes, so it comes back unchanged.
    section.footnotePr.pos = doc::NotePos::BeneathText;
    EXPECT_EQ(note_settings_for_section(document, section, NoteKindIndex::Footnote).position,
              doc::NotePos::BeneathText);
}

TEST(EndnoteQueue, BySequenceThenPart)
{
    doc::Document document = doc::new_document();
    add_parts(document, {4, 7, 9}, doc::PartKind::Endnote);
    // Part 8 is numbered like the others, but its kind keeps it out of the endnote queue.
    add_parts(document, {8}, doc::PartKind::Footnote);
    NoteNumbers numbers;
    numbers[9] = NoteNumberEntry{0, 1, 1, {}};
    numbers[4] = NoteNumberEntry{1, 2, 2, {}};
    numbers[7] = NoteNumberEntry{1, 1, 1, {}};
    numbers[8] = NoteNumberEntry{0, 1, 1, {}};
    // Parts 7 and 9 share sequence 1, so the lower id goes first even though its section is the
    // later one. Part 4 has the lowest id but sequence 2, and comes last.
    EXPECT_EQ(endnote_queue(numbers, document), (std::deque<QueuedEndnote>{{7, 1}, {9, 0}, {4, 1}}));
}

}
}
