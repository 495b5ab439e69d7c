// Find, replace and copy through the executor on a document of about 300 pages.

#include "doc/construct.h"
#include "doc/edit/edit.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "engine/executor.h"
#include "engine/session.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace calvera;

// About 25 words a paragraph and 20 paragraphs a page.
constexpr std::uint32_t kParagraphs = 6000;
// The number of "fox" hits, two in each of the first 5,000 paragraphs. The document is built from
// this constant and the replace benchmark checks its result against it, so the text must keep
// exactly two hits in a paragraph.
constexpr std::uint32_t kReplaceHits = 10000;

// Every other paragraph holds "fox" twice, so that 10,000 paragraphs' worth of hits fall in the
// first 5,000 paragraphs; a bold word in each gives the copy's HTML runs to write.
doc::Document long_document()
{
    doc::Document document = doc::new_document();
    document.body.clear();
    const std::string with_hits = "The quick brown fox jumps over the lazy dog and the fox runs on, while the "
                                  "writer keeps typing words into a paragraph of ordinary length.";
    // Differs from the text above only in having "cat" for "fox", so both kinds of paragraph have
    // the same length.
    const std::string without = "The quick brown cat jumps over the lazy dog and the cat runs on, while the "
                                "writer keeps typing words into a paragraph of ordinary length.";
    // Applied below to offsets 4 to 9, the word "quick" in both texts, which splits each paragraph
    // into plain, bold and plain runs.
    doc::CharProps bold;
    bold.bold = true;
    for (std::uint32_t i = 0; i < kParagraphs; ++i) {
        auto paragraph = doc::paragraph_from_text(i < kReplaceHits / 2 ? with_hits : without, {});
        (void)doc::apply_char_props(paragraph, 4, 9, [&](doc::CharProps& p) { p = bold; });
        document.body.push_back(doc::share_block(doc::Block(std::move(paragraph))));
    }
    // This paragraph comes after the 6,000 others, at index 6000, so a search from the top has to
    // pass through all of them before it can match.
    auto last = doc::paragraph_from_text("The only needle of the whole document.", {});
    document.body.push_back(doc::share_block(doc::Block(std::move(last))));
    return document;
}

void BM_FindNextToTheLastHit(benchmark::State& state)
{
    auto session = engine::session_new(long_document());
    const auto params = json::Value::object({{"text", "needle"}, {"wholeWord", true}});
    for (auto _ : state) {
        // Each search starts from the top of the document, wherever the previous one left the
        // selection.
        session.selection = engine::selection_caret(doc::body_pos(0, 0));
        auto result = engine::execute(session, "edit.findNext", params);
        benchmark::DoNotOptimize(result);
        if (!result)
            state.SkipWithError("no match");
    }
}
BENCHMARK(BM_FindNextToTheLastHit)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ReplaceAllTenThousandHits(benchmark::State& state)
{
    // Kept unedited as the source of a fresh copy for each pass. Once a session has been replaced
    // through, it has no "fox" left to find.
    const auto original = engine::session_new(long_document());
    const auto params = json::Value::object({{"text", "fox"}, {"with", "wolf"}});
    for (auto _ : state) {
        // Copying the session is preparation, so the clock is stopped for it.
        state.PauseTiming();
        auto session = original;
        state.ResumeTiming();
        auto result = engine::execute(session, "edit.replaceAll", params);
        benchmark::DoNotOptimize(result);
        // The test for failure comes first because the second half dereferences the result. The
        // expected count is wrapped as an unsigned 64-bit value before the two JSON values are
        // compared.
        if (!result || *result->get("replaced") != json::Value(std::uint64_t{kReplaceHits}))
            state.SkipWithError("wrong replacement count");
        state.PauseTiming();
        // Assigning an empty session frees the edited copy while the clock is stopped. Left to the
        // end of the pass, its destructor would run inside the measured time.
        session = engine::Session();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReplaceAllTenThousandHits)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_CopyTheWholeDocument(benchmark::State& state)
{
    auto session = engine::session_new(long_document());
    (void)engine::execute(session, "select.all", json::Value::object({{"whole", true}}));
    for (auto _ : state) {
        auto result = engine::execute(session, "edit.copy", json::Value::object());
        benchmark::DoNotOptimize(result);
    }
    // Read after the loop, so it gives the size of the plain text from the last copy and shows how
    // much was copied.
    state.counters["text bytes"] = static_cast<double>(session.clipboard.text.size());
}
BENCHMARK(BM_CopyTheWholeDocument)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}

BENCHMARK_MAIN();
