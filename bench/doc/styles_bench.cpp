#include "doc/styles/builtin_styles.h"
#include "doc/props/resolve.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace calvera::doc {
namespace {

struct BenchRun {
    CharProps props;
};

struct BenchParagraph {
    ParaProps props;
    std::vector<BenchRun> runs;
};

// The built-in sheet plus a chain of five paragraph styles, each based on the one before, every level
// setting a few paragraph and character fields, as imported documents stack "Body" styles.
StyleSheet chained_sheet()
{
    StyleSheet sheet = builtin_style_sheet();
    std::string parent = "Normal";
    for (int level = 1; level <= 5; ++level) {
        Style style;
        style.id = "Level" + std::to_string(level);
        style.name = "Level " + std::to_string(level);
        style.basedOn = parent;
        style.para.spaceAfter = float(level);
        style.para.indentLeft = 6.0f * float(level);
        style.para.tabs = std::vector<TabStop>{{36.0f * float(level), TabAlign::Left, TabLeader::None}};
        style.chr.size = 10.0f + float(level);
        if (level % 2 == 0)
            style.chr.font = "Noto Naskh Arabic";
        style.chr.color = Color::rgb(Rgb{std::uint8_t(level), 0, 0});
        sheet.styles.push_back(std::move(style));
        parent = sheet.styles.back().id;
    }
    return sheet;
}

// 3,000 paragraphs of the deepest style, four runs each: plain text, a character style, direct
// formatting, and a character style with direct formatting over it.
std::vector<BenchParagraph> document()
{
    std::vector<BenchParagraph> paragraphs(3000);
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        BenchParagraph& p = paragraphs[i];
        p.props.style = "Level5";
        if (i % 7 == 0)
            p.props.indentLeftChars = 2;
        p.runs.resize(4);
        p.runs[1].props.style = "Strong";
        p.runs[2].props.italic = true;
        p.runs[2].props.size = 13;
        p.runs[3].props.style = "Emphasis";
        p.runs[3].props.lang = "ar-SA";
        p.runs[3].props.rtl = true;
    }
    return paragraphs;
}

// As layout resolves a document: one resolver for the pass, each paragraph once, and its runs from
// the paragraph's text base.
void BM_ResolveDocumentRuns(benchmark::State& state)
{
    const StyleSheet sheet = chained_sheet();
    const std::vector<BenchParagraph> paragraphs = document();
    std::size_t runs = 0;
    for (auto _ : state) {
        StyleResolver resolver(sheet);
        for (const BenchParagraph& p : paragraphs) {
            const ResolvedParaFormat para = resolver.para(p.props);
            benchmark::DoNotOptimize(para);
            const CharProps& base = resolver.text_base(paragraph_style_id(p.props));
            for (const BenchRun& run : p.runs) {
                ResolvedRunFormat format = resolver.run(base, run.props);
                benchmark::DoNotOptimize(format);
                ++runs;
            }
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(runs));
}
BENCHMARK(BM_ResolveDocumentRuns)->Unit(benchmark::kMillisecond);

// The same document with every run resolved on its own, through the whole chain each time.
void BM_ResolveDocumentRunsOneByOne(benchmark::State& state)
{
    const StyleSheet sheet = chained_sheet();
    const std::vector<BenchParagraph> paragraphs = document();
    std::size_t runs = 0;
    for (auto _ : state) {
        for (const BenchParagraph& p : paragraphs) {
            const ResolvedParaFormat para = resolve_para_style(sheet, p.props);
            benchmark::DoNotOptimize(para);
            const std::string_view style = paragraph_style_id(p.props);
            for (const BenchRun& run : p.runs) {
                ResolvedRunFormat format = resolve_char_style(sheet, style, nullptr, run.props);
                benchmark::DoNotOptimize(format);
                ++runs;
            }
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(runs));
}
BENCHMARK(BM_ResolveDocumentRunsOneByOne)->Unit(benchmark::kMillisecond);

}
}

BENCHMARK_MAIN();
