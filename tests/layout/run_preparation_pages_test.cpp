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
