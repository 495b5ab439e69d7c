#include "layout/layout_passes.h"

#include "doc/construct.h"
#include "layout/para/para_layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace calvera::layout {
namespace {

// A stand-in page driver: asks for other page counts a given number of times, then places the
// footnotes on the pages a script gives for its n-th run.
struct ScriptedRun {
    int retry_requests = 0;
    std::vector<std::vector<std::pair<std::uint32_t, std::uint64_t>>> note_pages;  // per run
    std::vector<PageRunInput> seen;  // copies of what each run was told
    std::vector<bool> may_retry;
    std::vector<PageCounts> counts;
    std::vector<NotePageMap> maps;
    int layouts = 0;

    PageRunResult operator()(const PageRunInput& input)
    {
        may_retry.push_back(input.may_retry);
        counts.push_back(input.counts);
        maps.push_back(input.note_pages);
        if (input.may_retry && retry_requests > 0) {
            --retry_requests;
            PageCounts found = input.counts;
            found.total += 1;
            return found;
        }
        DocLayout layout;
        const auto& script = note_pages.empty() ? std::vector<std::pair<std::uint32_t, std::uint64_t>>{}
                                                : note_pages[std::min<std::size_t>(layouts, note_pages.size() - 1)];
        for (const auto& [note, page] : script) {
            if (layout.pages.size() <= page)
                layout.pages.resize(page + 1);
            LineRun run;
            run.story = doc::StoryRef::part(note);
            layout.pages[page].body.push_back(run);
        }
        ++layouts;
        return layout;
    }
};

doc::Document document_with_footnotes(bool each_page)
{
    doc::Document document = doc::new_document();
    for (const std::uint32_t id : {5u, 6u}) {
        doc::Part part;
        part.kind = doc::PartKind::Footnote;
        document.parts.make_mut().insert_or_assign(id, part);
    }
    doc::Part header;
    header.kind = doc::PartKind::Header;
    document.parts.make_mut().insert_or_assign(9, header);
    if (each_page)
        document.lastSection.footnotePr.numRestart = doc::NoteRestart::EachPage;
    return document;
}

struct PassesTest : testing::Test {
    LayoutContext context;
    LayoutOptions options;
    DocLayout out;

    void run(const doc::Document& document, ScriptedRun& script)
    {
        run_layout_passes(out, document, context, options, [&](const PageRunInput& input) { return script(input); });
    }
};

TEST_F(PassesTest, OneRunWithoutPerPageFootnotes)
{
    ScriptedRun script;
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
    EXPECT_EQ(twice.counts.back().total, 3u);

    ScriptedRun always;
    always.retry_requests = 100;
    run(document_with_footnotes(false), always);
    EXPECT_EQ(always.may_retry, (std::vector<bool>{true, true, true, false}));
    EXPECT_EQ(always.layouts, 1);
}

TEST_F(PassesTest, PerPageFootnotesStopOnceTheyStayPut)
{
    ScriptedRun script;
    script.note_pages = {{{5, 0}, {6, 1}}};
    run(document_with_footnotes(true), script);
    EXPECT_EQ(script.layouts, 2);
    EXPECT_TRUE(script.maps[0].empty());
    EXPECT_EQ(script.maps[1], (NotePageMap{{5, 0}, {6, 1}}));
}

TEST_F(PassesTest, AtMostThreeFootnotePassesAndTheThirdIsKept)
{
    ScriptedRun script;
    script.note_pages = {{{5, 0}}, {{5, 1}}, {{5, 2}}, {{5, 3}}};
    run(document_with_footnotes(true), script);
    EXPECT_EQ(script.layouts, 3);
    EXPECT_EQ(out.pages.size(), 3u);
    EXPECT_EQ(note_page_map(out, document_with_footnotes(true)), (NotePageMap{{5, 2}}));
}

TEST_F(PassesTest, RetriesCountAcrossFootnotePasses)
{
    ScriptedRun script;
    script.retry_requests = 5;
    script.note_pages = {{{5, 0}}, {{5, 1}}, {{5, 2}}};
    run(document_with_footnotes(true), script);
    EXPECT_EQ(script.layouts, 3);
    EXPECT_EQ(script.may_retry.size(), 6u);  // 3 retries, 3 passes
}

TEST_F(PassesTest, OtherViewsNeverRepeatForFootnotes)
{
    options.view_mode = ViewMode::Draft;
    ScriptedRun script;
    script.note_pages = {{{5, 0}}, {{5, 1}}};
    run(document_with_footnotes(true), script);
    EXPECT_EQ(script.layouts, 1);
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
    check_layout_cache_key(context, options);
    EXPECT_FALSE(context.proof_caches.proof_states.at(key).stale);
    bump_proofing_generation();
    check_layout_cache_key(context, options);
    EXPECT_TRUE(context.proof_caches.proof_states.at(key).stale);
    EXPECT_EQ(context.proof_caches.queued, 1u);
}

}
}
