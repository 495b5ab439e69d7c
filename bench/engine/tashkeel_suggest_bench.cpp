// The tashkeel suggestion pass over a ten-page Arabic document without marks, in the two modes that
// take their forms from the lexicon pack (target: 200 ms for the document), and over one paragraph
// (no target; for comparison).
#include "base/sha256.h"
#include "doc/construct.h"
#include "engine/cmd/review/tester_case.h"
#include "engine/executor.h"
#include "engine/session.h"
#include "engines/cv-grammar/lexicon/slot.h"
#include "json/value.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace calvera;

// Everyday sentences without marks: most words read one way, a few (دخل، ولد، عمل، كاتب، قرن)
// several, and some are unknown to the pack.
constexpr const char* kSentences[] = {
    "دخل ولد البيت بعد المدرسة",
    "عمل الكاتب كبير ومفيد للناس",
    "ذهب الرجل إلى السوق في الصباح",
    "قرأ الطالب الكتاب في المكتبة",
    "كتب المعلم الدرس على السبورة",
    "جلس الأطفال في الحديقة مع أمهم",
};

std::string ten_pages()
{
    // 200 paragraphs of three sentences: some 3,400 words.
    std::string out;
    for (std::size_t p = 0; p < 200; ++p) {
        if (p > 0)
            out += '\n';
        for (std::size_t s = 0; s < 3; ++s) {
            if (s > 0)
                out += ' ';
            out += kSentences[(p + s) % std::size(kSentences)];
        }
    }
    return out;
}

void use_seed_pack()
{
    static const bool ready = [] {
        const std::string pack = LEXICON_SEED_PACK;
        cvgrammar::set_lexicon_slot_hooks({[pack] { return std::optional<std::string>(pack); }, {}});
        cvgrammar::reset_lexicon_slot();
        cvgrammar::ensure_lexicon_pack_loading();
        cvgrammar::wait_for_lexicon_pack(true);
        // The case-ending tester's rows go beside the word rows; its pack is pinned by its digest.
        std::ifstream in(CASE_TESTER_PACK, std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        cvgrammar::tester::TesterSources sources;
        sources.pack_candidates = {CASE_TESTER_PACK};
        sources.pack_sha256 = base::sha256_hex(bytes);
        sources.pack_size = bytes.size();
        engine::set_tester_sources(sources);
        return true;
    }();
    (void)ready;
}

void suggest(benchmark::State& state, const std::string& text, const char* mode)
{
    use_seed_pack();
    engine::Session session = engine::session_new(doc::document_from_plain_text(text));
    std::size_t rows = 0;
    for (auto _ : state) {
        auto result = engine::execute(session, "review.tashkeelSuggest", json::Value::object({{"mode", mode}}));
        if (!result) {
            state.SkipWithError(result.error().text().c_str());
            return;
        }
        rows = result->get("rows") && result->get("rows")->as_array() ? result->get("rows")->as_array()->size() : 0;
        benchmark::DoNotOptimize(result);
    }
    state.counters["rows"] = static_cast<double>(rows);
}

void TenPagesAmbiguous(benchmark::State& state) { suggest(state, ten_pages(), "ambiguous"); }
void TenPagesPartial(benchmark::State& state) { suggest(state, ten_pages(), "partial"); }
void OneParagraphPartial(benchmark::State& state) { suggest(state, kSentences[0], "partial"); }

BENCHMARK(TenPagesAmbiguous)->Unit(benchmark::kMillisecond);
BENCHMARK(TenPagesPartial)->Unit(benchmark::kMillisecond);
BENCHMARK(OneParagraphPartial)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
