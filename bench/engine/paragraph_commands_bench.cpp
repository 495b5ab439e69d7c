// Paragraph and case commands over the whole body of a 3,000-paragraph document, each against the
// least work that could do the same: a fresh copy of every paragraph's properties, and ICU
// upper-casing the body text. Each command runs on a fresh copy of the session, so that every run
// changes every paragraph and no undo history piles up.

#include "doc/construct.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "engine/executor.h"
#include "engine/session.h"

#include <benchmark/benchmark.h>
#include <unicode/unistr.h>

#include <string>

namespace {

using namespace calvera;

constexpr std::uint32_t kParagraphs = 3000;

doc::Document long_document()
{
    doc::Document document = doc::new_document();
    document.body.clear();
    const std::string latin = "The quick brown fox jumps over the lazy dog near the river bank at dawn.";
    const std::string arabic = "والثعلب البني السريع يقفز فوق الكلب الكسول قرب ضفة النهر.";
    for (std::uint32_t i = 0; i < kParagraphs; ++i) {
        doc::Paragraph p = doc::paragraph_from_text(i % 3 == 2 ? arabic : latin + " " + std::to_string(i), {});
        document.body.push_back(doc::share_block(doc::Block(std::move(p))));
    }
    return document;
}

engine::Session body_selected()
{
    auto session = engine::session_new(long_document());
    const auto& last = *session.document.body.back()->paragraph();
    session.selection = engine::Selection{doc::body_pos(0, 0), doc::body_pos(kParagraphs - 1, last.text().size())};
    return session;
}

void run_over_body(benchmark::State& state, std::string_view id, const json::Value& params)
{
    const auto base = body_selected();
    for (auto _ : state) {
        state.PauseTiming();
        auto session = base;
        state.ResumeTiming();
        auto result = engine::execute(session, id, params);
        if (!result)
            state.SkipWithError(std::string(result.error().message()).c_str());
        benchmark::DoNotOptimize(result);
        state.PauseTiming();
        session = engine::Session(base);  // the copy's release stays outside the measure
        state.ResumeTiming();
    }
}

void BM_ParaStyleOverBody(benchmark::State& state)
{
    run_over_body(state, "para.style", json::Value::object({{"style", "Heading 2"}}));
}
BENCHMARK(BM_ParaStyleOverBody)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_ParaAlignCenterOverBody(benchmark::State& state)
{
    run_over_body(state, "para.alignCenter", json::Value::object());
}
BENCHMARK(BM_ParaAlignCenterOverBody)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// The floor for both: every paragraph given a fresh copy of its properties with the one change.
void BM_FreshParagraphPropertiesCopy(benchmark::State& state)
{
    const auto base = long_document();
    for (auto _ : state) {
        state.PauseTiming();
        doc::Document document = base;
        state.ResumeTiming();
        for (auto& block : document.body) {
            doc::ParaProps props = block->paragraph()->props();
            props.align = doc::ParaAlign::Center;
            doc::Paragraph copy = *block->paragraph();
            copy.edit().props() = std::move(props);
            block = doc::share_block(doc::Block(std::move(copy)));
        }
        benchmark::DoNotOptimize(document);
        state.PauseTiming();
        document = doc::Document();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FreshParagraphPropertiesCopy)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_ChangeCaseUpperOverBody(benchmark::State& state)
{
    run_over_body(state, "format.changeCase", json::Value::object({{"mode", "upper"}}));
}
BENCHMARK(BM_ChangeCaseUpperOverBody)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// The floor for the case change: ICU upper-casing the text of every paragraph, UTF-8 both ways.
void BM_IcuUpperCaseOfTheBodyText(benchmark::State& state)
{
    const auto base = long_document();
    for (auto _ : state) {
        std::size_t bytes = 0;
        for (const auto& block : base.body) {
            const auto& text = block->paragraph()->text();
            icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
            unicode.toUpper();
            std::string out;
            unicode.toUTF8String(out);
            bytes += out.size();
        }
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_IcuUpperCaseOfTheBodyText)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

}

BENCHMARK_MAIN();
