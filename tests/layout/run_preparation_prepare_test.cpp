/*
 * Checks what preparing a run does to a layout context that outlives it, and what state it hands
 * to the layout. The context is passed to one preparation after another, so the order of the calls
 * matters: each is judged against what the earlier ones left there.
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

TEST(PrepareRun, FingerprintEmptiesTheCachesOnlyWhenFormattingChanges)
{
    doc::Document document = doc::new_document();
    LayoutContext context;
    LayoutOptions options;
    (void)prepare_run(document, doc::section_list(document), context, options, {}, PageCounts{{1}, 1});
    // The entries go in after a first preparation, so the context already knows this formatting.
    // The layouts are empty because only the number of entries is checked.
    const ParagraphLayoutKey key;
    context.paragraph_cache.emplace(key, std::make_shared<ParaLayout>());
    context.extra_cache.emplace(key, std::make_shared<ParaLayout>());
    context.used_keys.insert(key);

    // Proofing marks do not change how paragraphs are laid out, so the cached layout survives. The
    // used keys are cleared all the same, as they belong to a single run.
    options.show_proofing = 1;
    (void)prepare_run(document, doc::section_list(document), context, options, {}, PageCounts{{1}, 1});
    EXPECT_EQ(context.paragraph_cache.size(), 1u);
    EXPECT_TRUE(context.used_keys.empty());

    // The default character size does affect layout, so the paragraph cache must go; the extra
    // cache still holds its one entry.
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
    // The preparation is kept in a variable because the state below is a reference into it.
    const RunPreparation prep = prepare_run(document, doc::section_list(document), context, options, {}, PageCounts{{4}, 4});
    const LayoutState& state = prep.state;
    EXPECT_EQ(state.page_fields.page_count, 4u);
    EXPECT_EQ(state.page_fields.section_page_count, 4u);
    EXPECT_EQ(state.page_fields.page_number, 1u);
    EXPECT_EQ(*state.title, "Report");
    // The document has no part with id 3; the number comes from the reference in the body alone.
    EXPECT_EQ(state.note_numbers->at(3).number, 1u);
    EXPECT_EQ(state.note_digest, note_numbers_digest(*state.note_numbers));
    EXPECT_TRUE(state.hide_deleted);
    EXPECT_TRUE(state.mirror);
    EXPECT_TRUE(state.watch_total_page_fields);

    // The document setting is still on, so it is the view alone that turns mirroring off.
    options.view_mode = ViewMode::ReadMode;
    EXPECT_FALSE(prepare_run(document, doc::section_list(document), context, options, {}, PageCounts{{4}, 4}).state.mirror);
}

}
}
