#include "layout/run_preparation.h"

#include "doc/construct.h"
#include "layout/para/para_layout.h"

#include <gtest/gtest.h>

#include <optional>

namespace calvera::layout {
namespace {

doc::Paragraph note_paragraph(std::vector<std::pair<std::uint32_t, doc::NoteKind>> notes)
{
    doc::Paragraph paragraph = doc::paragraph_from_text("text", {});
    for (const auto& [id, kind] : notes) {
        doc::InlineObject::NoteRef ref;
        ref.id = id;
        ref.kind = kind;
        EXPECT_TRUE(doc::insert_object_in_paragraph(paragraph, paragraph.text().size(), ref, {}));
    }
    return paragraph;
}

doc::Paragraph ending_section(doc::Paragraph paragraph, const doc::SectionProps& section)
{
    paragraph.edit().section() = section;
    return paragraph;
}

doc::SharedBlock block(doc::Paragraph paragraph) { return doc::share_block(doc::Block(std::move(paragraph))); }

doc::SharedBlock table_of(doc::Paragraph paragraph)
{
    doc::Table table;
    table.rows.resize(1);
    table.rows[0].cells.resize(1);
    table.rows[0].cells[0].blocks.push_back(block(std::move(paragraph)));
    return doc::share_block(doc::Block(std::move(table)));
}

void add_parts(doc::Document& document, std::initializer_list<std::uint32_t> ids, doc::PartKind kind)
{
    for (const auto id : ids) {
        doc::Part part;
        part.kind = kind;
        document.parts.make_mut().insert_or_assign(id, part);
    }
}

using doc::NoteKind;

TEST(NumberNotes, RestartEachSectionInDocumentOrder)
{
    doc::Document document = doc::new_document();
    doc::SectionProps first;
    first.footnotePr.numRestart = doc::NoteRestart::EachSect;
    first.footnotePr.numStart = 3;
    document.lastSection.footnotePr.numRestart = doc::NoteRestart::EachSect;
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
    EXPECT_EQ(numbers.at(4).sequence, 4u);
    EXPECT_EQ(numbers.at(5).number, 1u);  // endnotes count on their own
    EXPECT_EQ(numbers.at(5).format, doc::NumFormat::LowerRoman);
}

TEST(NumberNotes, RestartEachPageByThePagesOfThePreviousRun)
{
    doc::Document document = doc::new_document();
    document.settings.make_mut().footnotePr.numRestart = doc::NoteRestart::EachPage;
    document.body = {block(note_paragraph({{1, NoteKind::Footnote}, {2, NoteKind::Footnote}})),
                     block(note_paragraph({{3, NoteKind::Footnote}}))};
    const auto sections = doc::section_list(document);
    const NoteNumbers first_run = number_notes(document, sections, {});
    EXPECT_EQ(first_run.at(3).number, 3u);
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
    for (const Case c : {Case{0, 1}, Case{100000, 32767}, Case{std::nullopt, 1}, Case{9, 9}}) {
        section.footnotePr.numStart = c.start;
        EXPECT_EQ(note_settings_for_section(document, section, NoteKindIndex::Footnote).start, c.effective);
    }
    section.endnotePr.pos = doc::NotePos::PageBottom;  // not an endnote position
    const NoteSettings endnotes = note_settings_for_section(document, section, NoteKindIndex::Endnote);
    EXPECT_EQ(endnotes.position, doc::NotePos::DocEnd);
    EXPECT_EQ(endnotes.format, doc::NumFormat::LowerRoman);
    section.footnotePr.pos = doc::NotePos::BeneathText;
    EXPECT_EQ(note_settings_for_section(document, section, NoteKindIndex::Footnote).position,
              doc::NotePos::BeneathText);
}

TEST(EndnoteQueue, BySequenceThenPart)
{
    doc::Document document = doc::new_document();
    add_parts(document, {4, 7, 9}, doc::PartKind::Endnote);
    add_parts(document, {8}, doc::PartKind::Footnote);
    NoteNumbers numbers;
    numbers[9] = NoteNumberEntry{0, 1, 1, {}};
    numbers[4] = NoteNumberEntry{1, 2, 2, {}};
    numbers[7] = NoteNumberEntry{1, 1, 1, {}};
    numbers[8] = NoteNumberEntry{0, 1, 1, {}};
    EXPECT_EQ(endnote_queue(numbers, document), (std::deque<QueuedEndnote>{{7, 1}, {9, 0}, {4, 1}}));
}

TEST(ZeroHeightParagraphs, SectionBreaksAndHiddenMarks)
{
    doc::Document document = doc::new_document();
    doc::SectionProps next_page;
    document.lastSection.start = doc::SectionStart::Continuous;
    doc::Paragraph hidden_mark = doc::paragraph_from_text("", {});
    hidden_mark.edit().mark().hidden = true;
    document.body = {
        block(ending_section(doc::paragraph_from_text("", {}), next_page)),  // before a continuous section
        block(hidden_mark),
        block(doc::paragraph_from_text("body", {})),
    };
    LayoutOptions options;
    EXPECT_EQ(zero_height_paragraphs(document, doc::section_list(document), options),
              (std::vector<std::uint64_t>{0, 1}));
    options.show_marks = 1;
    EXPECT_EQ(zero_height_paragraphs(document, doc::section_list(document), options),
              (std::vector<std::uint64_t>{0}));
    document.lastSection.start = doc::SectionStart::NextPage;
    EXPECT_TRUE(zero_height_paragraphs(document, doc::section_list(document), options).empty());
}

TEST(ScreenPage, ByView)
{
    doc::SectionProps first;
    first.marginBottom = 50;
    first.gutter = 10;
    first.columns.count = 2;
    first.lineNumbers = doc::LineNumbers{};
    LayoutOptions options;
    options.page_width = 1e9F;
    options.page_height = std::numeric_limits<float>::quiet_NaN();

    options.view_mode = ViewMode::ReadMode;
    doc::SectionProps read = screen_page(first, options);
    EXPECT_EQ(read.pageW, 20000);
    EXPECT_EQ(read.pageH, 500);
    EXPECT_EQ(read.marginBottom, 18);
    EXPECT_EQ(read.gutter, 0);
    EXPECT_FALSE(read.lineNumbers);
    EXPECT_EQ(read.columns.count, 1u);

    options.view_mode = ViewMode::Outline;
    options.page_width = 100;
    doc::SectionProps outline = screen_page(first, options);
    EXPECT_EQ(outline.pageW, 144);
    EXPECT_EQ(outline.pageH, 792);
    EXPECT_EQ(outline.marginBottom, 50);
    EXPECT_EQ(outline.marginLeft, 18);
    EXPECT_TRUE(outline.lineNumbers);

    options.view_mode = ViewMode::PlainView;
    options.page_width = 600;
    options.plain_margin = 400;
    EXPECT_EQ(screen_page(first, options).marginLeft, 264);  // (600 - 72) / 2
    options.plain_margin = 30;
    EXPECT_EQ(screen_page(first, options).marginRight, 30);
    options.plain_margin = -5;
    EXPECT_EQ(screen_page(first, options).marginRight, 18);

    options.view_mode = ViewMode::PrintLayout;
    EXPECT_EQ(reference_section({{0, first}}, options), first);
}

TEST(PrepareRun, FingerprintEmptiesTheCachesOnlyWhenFormattingChanges)
{
    doc::Document document = doc::new_document();
    LayoutContext context;
    LayoutOptions options;
    (void)prepare_run(document, doc::section_list(document), context, options, {}, PageCounts{{1}, 1});
    const ParagraphLayoutKey key;
    context.paragraph_cache.emplace(key, std::make_shared<ParaLayout>());
    context.extra_cache.emplace(key, std::make_shared<ParaLayout>());
    context.used_keys.insert(key);

    options.show_proofing = 1;
    (void)prepare_run(document, doc::section_list(document), context, options, {}, PageCounts{{1}, 1});
    EXPECT_EQ(context.paragraph_cache.size(), 1u);
    EXPECT_TRUE(context.used_keys.empty());

    document.styles.make_mut().defaultChr.size = 13;
    (void)prepare_run(document, doc::section_list(document), context, options, {}, PageCounts{{1}, 1});
    EXPECT_TRUE(context.paragraph_cache.empty());
    EXPECT_EQ(context.extra_cache.size(), 1u);
}

TEST(PrepareRun, TheRunStateStartsFromTheCounts)
{
    doc::Document document = doc::new_document();
    document.core.make_mut().title = "Report";
    document.settings.make_mut().mirrorMargins = true;
    document.body = {block(note_paragraph({{3, NoteKind::Footnote}}))};
    LayoutContext context;
    LayoutOptions options;
    options.final_body = 1;
    const RunPreparation prep = prepare_run(document, doc::section_list(document), context, options, {}, PageCounts{{4}, 4});
    const LayoutState& state = prep.state;
    EXPECT_EQ(state.page_fields.page_count, 4u);
    EXPECT_EQ(state.page_fields.section_page_count, 4u);
    EXPECT_EQ(state.page_fields.page_number, 1u);
    EXPECT_EQ(*state.title, "Report");
    EXPECT_EQ(state.note_numbers->at(3).number, 1u);
    EXPECT_EQ(state.note_digest, note_numbers_digest(*state.note_numbers));
    EXPECT_TRUE(state.hide_deleted);
    EXPECT_TRUE(state.mirror);
    EXPECT_TRUE(state.watch_total_page_fields);

    options.view_mode = ViewMode::ReadMode;
    EXPECT_FALSE(prepare_run(document, doc::section_list(document), context, options, {}, PageCounts{{4}, 4}).state.mirror);
}

}
}
