// The spelling pass once the engine has answered every word: the background pass over a whole
// document, and the re-check of one paragraph that a keystroke causes. Both are lookups in the
// engine's answers; the child process is only asked for words it has not seen.

#include "proof/hunspell/hunspell_process.h"
#include "proof/paragraph_spelling.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace calvera;

// The order matters: paragraph_text() takes the last eight entries as the misspellings and the 46
// before them as correct. A new correct word must go in before "recieve".
constexpr const char* kWords[] = {
    "the",      "report",   "describes", "how",      "our",       "team",     "measured", "river",    "levels",
    "during",   "spring",   "and",       "compared", "them",      "with",     "records",  "from",     "earlier",
    "years",    "weather",  "stations",  "along",    "valley",    "sent",     "hourly",   "readings", "which",
    "were",     "checked",  "against",   "manual",   "samples",   "taken",    "each",     "morning",  "results",
    "show",     "steady",   "rise",      "after",    "heavy",     "rain",     "but",      "little",   "change",
    "otherwise", "recieve", "goverment", "beleive",  "seperate",  "definately", "occured", "untill",   "freind",
};
// The document size follows from this: 50 * 500 / 80 gives 312 paragraphs, the fraction being
// dropped.
constexpr std::size_t kWordsPerParagraph = 80;
// About 500 words a page.
constexpr std::size_t kParagraphs = 50 * 500 / kWordsPerParagraph;

// The text depends on the index alone, so each run of the program checks the same document. The
// generator relies on unsigned arithmetic wrapping around, and index + 1 keeps paragraph 0 from
// starting at state zero.
std::string paragraph_text(std::size_t index)
{
    std::string text;
    std::uint64_t state = 0x9e3779b97f4a7c15ULL * (index + 1);
    for (std::size_t i = 0; i < kWordsPerParagraph; ++i) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // One word in about thirty is a misspelling (the last eight of the list).
        const std::size_t n = std::size(kWords);
        // With n = 54, a multiple of 30 picks from 46 to 53 and the rest pick from 0 to 45. The
        // misspelling is chosen from a different shift because a multiple of 30 is even: its
        // remainder by 8 could only be 0, 2, 4 or 6, and half of the misspellings would never come
        // up. The shifts also pass over the generator's low bits, which repeat after short
        // periods.
        const std::size_t pick = (state >> 33) % 30 == 0 ? n - 1 - (state >> 40) % 8 : (state >> 33) % (n - 8);
        // A full stop goes before words 12, 24 and so on up to 72, giving six sentences of 12
        // words and a last one of 8. The first word gets no separator, as the text is still empty.
        if (!text.empty())
            text += (i % 12 == 0) ? ". " : " ";
        text += kWords[pick];
    }
    return text + ".";
}

// The paragraphs are built once, on the first call. That call comes from warm(), so building them
// is never part of a measured time.
const std::vector<std::string>& document()
{
    static const std::vector<std::string> paragraphs = [] {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < kParagraphs; ++i)
            out.push_back(paragraph_text(i));
        return out;
    }();
    return paragraphs;
}

// Whole passes over the document are repeated until one finds no paragraph pending, which means
// that the timed loops won't wait for the engine. The result is false when no executable is found
// or when answers are still pending after 60 seconds; the callers report both with the same
// message.
bool warm()
{
    if (!proof::hunspell::locate_hunspell_executable(std::nullopt))
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        bool pending = false;
        // The call stands to the left of the ||, so each round asks about every paragraph. The
        // other way round, the first pending paragraph would keep the later ones from being asked
        // about in that round.
        for (const std::string& p : document())
            pending = proof::proof_paragraph_spelling(p, {}, "en-US", {}).pending || pending;
        if (!pending)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

void BM_DocumentPass50Pages(benchmark::State& state)
{
    if (!warm()) {
        state.SkipWithError("hunspell or its English dictionary is not installed");
        return;
    }
    for (auto _ : state) {
        // The findings are added up and handed to the library so that the compiler can't drop the
        // checks as unused.
        std::size_t findings = 0;
        for (const std::string& p : document())
            findings += proof::proof_paragraph_spelling(p, {}, "en-US", {}).findings.size();
        benchmark::DoNotOptimize(findings);
    }
    state.counters["paragraphs"] = static_cast<double>(document().size());
}
BENCHMARK(BM_DocumentPass50Pages)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_KeystrokeParagraphRecheck(benchmark::State& state)
{
    if (!warm()) {
        state.SkipWithError("hunspell or its English dictionary is not installed");
        return;
    }
    // One paragraph is checked again and again, and warm() has already had its words answered.
    const std::string& paragraph = document()[7];
    for (auto _ : state)
        benchmark::DoNotOptimize(proof::proof_paragraph_spelling(paragraph, {}, "en-US", {}));
}
BENCHMARK(BM_KeystrokeParagraphRecheck)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}

BENCHMARK_MAIN();
