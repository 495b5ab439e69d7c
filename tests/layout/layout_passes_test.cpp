/*
 * Checks the limits run_layout_passes puts on page count retries, then note_page_map and the
 * staleness check of the proofing cache on their own. The pass tests read the inputs ScriptedRun
 * recorded to see what the driver was told in each call.
 */
#include "layout/layout_passes.h"

#include "layout_passes_fixtures.h"

#include "doc/construct.h"
#include "layout/para/para_layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace calvera::layout {
namespace {

using namespace layout_passes_fixtures;

TEST_F(PassesTest, OneRunWithoutPerPageFootnotes)
{
    ScriptedRun script;
    // The note would move in a second run, but without the per-page restart there is none.
    script.note_pages = {{{5, 0}}, {{5, 1}}};
    run(document_with_footnotes(false), script);
    EXPECT_EQ(script.layouts, 1);
    EXPECT_EQ(out.pages.size(), 1u);
    EXPECT_EQ(script.counts[0], (PageCounts{{1}, 1}));
    EXPECT_GE(out.layout_ms, 0);
}

TEST_F(PassesTest, PageCountRetriesAreBoundedAcrossTheCall)
{
    ScriptedRun twice;
    twice.retry_requests = 2;
    run(document_with_footnotes(false), twice);
    EXPECT_EQ(twice.may_retry.size(), 3u);
    // The total starts at 1 and each of the two retries adds one.
    EXPECT_EQ(twice.counts.back().total, 3u);

    ScriptedRun always;
    always.retry_requests = 100;
    run(document_with_footnotes(false), always);
    // After three retries the driver is told not to ask again, so the fourth call lays out
    // although 97 requests are left.
    EXPECT_EQ(always.may_retry, (std::vector<bool>{true, true, true, false}));
    EXPECT_EQ(always.layouts, 1);
}

TEST_F(PassesTest, RetriesCountAcrossFootnotePasses)
{
    ScriptedRun script;
    script.retry_requests = 5;
    script.note_pages = {{{5, 0}}, {{5, 1}}, {{5, 2}}};
    run(document_with_footnotes(true), script);
    EXPECT_EQ(script.layouts, 3);
    // The first pass uses up the retries in four calls, and the other two passes take one each.
    EXPECT_EQ(script.may_retry.size(), 6u);  // 3 retries, 3 passes
}

TEST(NotePageMap, FirstPageOfEachFootnoteOnly)
{
    const doc::Document document = document_with_footnotes(false);
    DocLayout layout;
    layout.pages.resize(3);
    LineRun body_run;
    LineRun note_run;
    note_run.story = doc::StoryRef::part(5);
    LineRun header_run;
    header_run.story = doc::StoryRef::part(9);
    CellBox note_cell;
    note_cell.story = doc::StoryRef::part(6);
    layout.pages[0].body = {body_run, header_run};
    layout.pages[1].body = {note_run};
    // Note 6 in a page header does not count, so its page is 2, from the cell in the body.
    layout.pages[1].header = {LineRun{{}, doc::StoryRef::part(6), {}, 0, 0, {}, Turn::None}};
    layout.pages[2].body = {note_run, note_cell};
    EXPECT_EQ(note_page_map(layout, document), (NotePageMap{{5, 1}, {6, 2}}));
}

TEST(LayoutCacheKeyCheck, StaleOnlyWhenTheKeyChanges)
{
    LayoutContext context;
    LayoutOptions options;
    ParagraphLayoutKey key;
    context.proof_caches.proof_states.emplace(
        key, ProofState{doc::share_block(doc::Block(doc::new_paragraph())), std::nullopt, 0, true, false});
    check_layout_cache_key(context, options);
    // An unchanged key must leave the entry fresh.
    check_layout_cache_key(context, options);
    EXPECT_FALSE(context.proof_caches.proof_states.at(key).stale);
    bump_proofing_generation();
    check_layout_cache_key(context, options);
    // The entry is kept and marked, not erased, or at() would throw.
    EXPECT_TRUE(context.proof_caches.proof_states.at(key).stale);
    EXPECT_EQ(context.proof_caches.queued, 1u);
}

}
}
