#include "layout/notes/note_area.h"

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

constexpr std::string_view kFace = "Liberation Serif";

#define REQUIRE_FACE()                                                                                     \
    do {                                                                                                   \
        if (!fonts::family_installed(kFace))                                                               \
            GTEST_SKIP() << "Liberation Serif is not installed";                                           \
    } while (false)

doc::CharProps text_props()
{
    doc::CharProps props;
    props.font = doc::OptStr(kFace);
    props.size = 12;
    return props;
}

// `lines` lines of exactly 12 pt in one paragraph.
doc::Paragraph lines_para(int lines, std::string_view word = "line")
{
    std::string text;
    for (int i = 0; i < lines; ++i) {
        if (i > 0)
            text += '\n';
        text += std::string(word) + " " + std::to_string(i + 1);
    }
    doc::Paragraph paragraph = doc::paragraph_from_text(text, text_props());
    auto e = paragraph.edit();
    e.mark() = text_props();
    e.props().lineSpacing = doc::LineSpacing{doc::LineRule::Exactly, 12};
    e.props().spaceBefore = 0;
    e.props().spaceAfter = 0;
    e.props().widowControl = false;
    return paragraph;
}

doc::SharedBlock block(doc::Paragraph paragraph) { return doc::share_block(doc::Block(std::move(paragraph))); }

doc::Document letter()
{
    doc::Document document = doc::new_document();
    auto& section = document.lastSection;
    section.pageW = 612;
    section.pageH = 792;
    section.marginTop = section.marginBottom = section.marginLeft = section.marginRight = 72;
    section.gutter = 0;
    document.body.clear();
    return document;
}

std::uint32_t add_note(doc::Document& document, doc::PartKind kind, int lines)
{
    const auto id = static_cast<std::uint32_t>(document.parts->size() + 1);
    doc::Part part;
    part.kind = kind;
    part.blocks.push_back(block(lines_para(lines, "note")));
    document.parts.make_mut().insert_or_assign(id, std::move(part));
    return id;
}

// A body paragraph of `lines` lines whose last line ends with references to the notes, in order.
doc::Paragraph referencing_all(int lines, const std::vector<std::uint32_t>& ids, doc::NoteKind kind)
{
    doc::Paragraph paragraph = lines_para(lines);
    for (const auto id : ids) {
        doc::InlineObject::NoteRef ref;
        ref.kind = kind;
        ref.id = id;
        EXPECT_TRUE(doc::insert_object_in_paragraph(paragraph, paragraph.text().size(), doc::InlineObject{ref},
                                                    text_props()));
    }
    return paragraph;
}

doc::Paragraph referencing(int lines, std::uint32_t id, doc::NoteKind kind)
{
    return referencing_all(lines, {id}, kind);
}

DocLayout lay_out(const doc::Document& document)
{
    LayoutContext context;
    DocLayout layout;
    layout_document(layout, document, context, print_layout_options(NumeralMode::Arabic));
    return layout;
}

std::vector<const LineRun*> story_runs(const LayoutPage& page, doc::StoryRef story)
{
    std::vector<const LineRun*> out;
    for (const auto& item : page.body) {
        if (const auto* run = item.get_if<LineRun>(); run && run->story == story)
            out.push_back(run);
    }
    return out;
}

std::vector<const Rule*> rules(const LayoutPage& page)
{
    std::vector<const Rule*> out;
    for (const auto& item : page.body) {
        if (const auto* rule = item.get_if<Rule>())
            out.push_back(rule);
    }
    return out;
}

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
    EXPECT_EQ(second[0]->first_line, 52U);
    EXPECT_EQ(second[0]->end_line, 80U);
    const auto lines = rules(layout.pages[1]);
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_NEAR(lines[0]->to.x - lines[0]->from.x, 468, 0.01);
    EXPECT_NEAR(second[0]->origin.y + 12 * 28, 720, 0.01);
}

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

TEST(NoteArea, FootnoteInATableCellIsPlacedWithItsRow)
{
    REQUIRE_FACE();
    doc::Document document = letter();
    const auto id = add_note(document, doc::PartKind::Footnote, 2);
    doc::Table table;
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
        if (position == doc::NotePos::SectEnd) {
            EXPECT_NEAR(body[1]->origin.y, text_bottom + 32, 0.01);
        }
    }
}

// Notes built from plain rectangles: a note of `lines` 12 pt line boxes has no line runs, so the
// cases below exercise the geometry alone.
NoteEntry boxed(std::uint32_t id, float height)
{
    NoteEntry note;
    note.note_id = id;
    note.height = height;
    note.items.push_back(Fill{Rect{0, 0, 100, height}, doc::Rgb{}});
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
    flow.limit_bottom = flow.body_bottom - note_reserve(flow);
    place_page_footnotes(flow);
    EXPECT_TRUE(flow.pending_notes.empty());
    ASSERT_EQ(flow.carried_notes.size(), 2U);
    EXPECT_EQ(flow.carried_notes[0].note_id, 2U);
    EXPECT_EQ(flow.carried_notes[1].note_id, 3U);

    // A picture that cannot be cut, first on its page, is placed whole.
    PageFlow alone;
    alone.section = &section;
    alone.pages.emplace_back();
    alone.body_top = 72;
    alone.body_bottom = 720;
    alone.pending_notes = {boxed(4, 900)};
    alone.limit_bottom = alone.body_bottom - note_reserve(alone);
    place_page_footnotes(alone);
    EXPECT_TRUE(alone.carried_notes.empty());
    EXPECT_TRUE(note_break_heights(boxed(4, 900)).empty());
}

}
}
