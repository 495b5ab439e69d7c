// The property records of 3,000 paragraphs (each paragraph's own and those of its three runs)
// written by each writer and read on each route, beside the bare tokenizer skipping the same
// bytes: what the record layer costs over reading the text at all.

#include "doc/props/props_fields.h"
#include "json/record_io.h"
#include "jsonform/instances.h"

#include <benchmark/benchmark.h>

#include <string>
#include <variant>
#include <vector>

namespace {

using namespace calvera;

struct ParagraphRecords {
    doc::ParaProps para;
    std::vector<doc::CharProps> runs;
};

struct Sheet {
    std::vector<ParagraphRecords> paragraphs;
};

// The same records as the data of a tagged block, so that reading goes through buffered content.
struct Blocked {
    // A variant with a single alternative, so the tag has one name to match and the block's data
    // is the whole sheet.
    std::variant<Sheet> value;
};

}

namespace calvera::json {
template <>
struct Record<ParagraphRecords> {
    static constexpr std::string_view name = "ParagraphRecords";
    static constexpr auto fields =
        json::make_fields(field("para", &ParagraphRecords::para, Presence::Defaulted, Omit::Never),
                          field("runs", &ParagraphRecords::runs, Presence::Defaulted, Omit::Never));
};
template <>
struct Record<Sheet> {
    static constexpr std::string_view name = "Sheet";
    static constexpr auto fields =
        json::make_fields(field("paragraphs", &Sheet::paragraphs, Presence::Defaulted, Omit::Never));
};
template <>
struct Variant<Blocked> {
    static constexpr std::string_view name = "Blocked";
    static constexpr auto member = &Blocked::value;
    static constexpr auto tagging = Tagging::Internal;
    static constexpr std::string_view tag = "kind";
    static constexpr std::array<std::string_view, 1> names = {"sheet"};
};
}

namespace {

// Paragraphs the way real documents format them: a style, indents and spacing, sometimes a list,
// tabs and borders; runs with fonts, sizes, colours and the complex-script twins.
Sheet make_sheet()
{
    Sheet sheet;
    // The moduli differ, so the properties combine in many ways: paragraph 0 is a right-aligned
    // Heading1 with a list number, a tab and a border, while paragraph 1 is justified Normal with
    // none of those.
    for (int i = 0; i < 3000; ++i) {
        ParagraphRecords p;
        p.para.style = i % 7 == 0 ? "Heading1" : "Normal";
        p.para.align = i % 3 == 0 ? doc::ParaAlign::Right : doc::ParaAlign::Justify;
        p.para.indentLeft = static_cast<float>(i % 5) * 18;
        p.para.indentFirst = -18;
        p.para.spaceAfter = 8;
        p.para.lineSpacing = doc::LineSpacing{doc::LineRule::Multiple, 1.15f};
        p.para.bidi = i % 2 == 0;
        // Every fourth paragraph gets numbering. The first value starts at 1 and the second runs
        // from 0 to 2, so paragraph 8 gets 9 and 2.
        if (i % 4 == 0)
            p.para.numbering = doc::NumRef{static_cast<std::uint32_t>(i % 9 + 1), static_cast<std::uint8_t>(i % 3)};
        if (i % 10 == 0) {
            p.para.tabs = std::vector<doc::TabStop>{{72, doc::TabAlign::Decimal, doc::TabLeader::Dot}};
            doc::Borders borders;
            borders.bottom = doc::Border{doc::BorderStyle::Single, 0.5f, doc::Rgb{0, 0, 0}, 1};
            p.para.borders = borders;
        }
        // Run 0 is coloured, run 1 has Amiri in both font fields and run 2 is bold, with sizes 11,
        // 12 and 13.
        for (int r = 0; r < 3; ++r) {
            doc::CharProps c;
            c.font = r == 1 ? "Amiri" : "Aptos";
            c.fontCs = "Amiri";
            c.size = 11 + static_cast<float>(r);
            c.sizeCs = 14;
            c.bold = r == 2;
            c.rtl = i % 2 == 0;
            c.lang = "ar-SA";
            if (r == 0)
                c.color = doc::Color::rgb({0x1F, 0x4E, 0x79});
            p.runs.push_back(std::move(c));
        }
        sheet.paragraphs.push_back(std::move(p));
    }
    return sheet;
}

const Sheet& sheet()
{
    static const Sheet s = make_sheet();
    return s;
}

// The input of the plain read benchmarks, and also the byte count that the tree and write
// benchmarks report, so their rates share one scale even where no text is touched in the loop.
const std::string& compact_text()
{
    static const std::string text = json::to_compact_string(sheet());
    return text;
}

// Puts the tag in front by dropping the opening brace of the compact text: {"paragraphs":[...]}
// becomes {"kind":"sheet","paragraphs":[...]}. This relies on the compact form starting with the
// brace, without leading space, and on the sheet always writing its one field; an empty object
// would leave a trailing comma.
const std::string& blocked_text()
{
    static const std::string text = R"({"kind":"sheet",)" + compact_text().substr(1);
    return text;
}

// Takes the text whose length counts as one iteration's work, which need not be the text the
// benchmark touches.
void bytes(benchmark::State& state, const std::string& text)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// The floor for the other reads: it goes over the same bytes as BM_ReadText but builds no records.
void BM_TokenizerAlone(benchmark::State& state)
{
    const std::string& text = compact_text();
    for (auto _ : state) {
        json::TextReader reader(text);
        if (!reader.skip_value() || !reader.finish())
            state.SkipWithError("the records do not read");
        benchmark::DoNotOptimize(reader.offset());
    }
    bytes(state, text);
}
BENCHMARK(BM_TokenizerAlone)->Unit(benchmark::kMillisecond);

// The records are freed within each iteration, so their destruction is timed with the reading.
void BM_ReadText(benchmark::State& state)
{
    const std::string& text = compact_text();
    for (auto _ : state) {
        auto read = json::read_json<Sheet>(text);
        if (!read)
            state.SkipWithError(read.error().message().c_str());
        benchmark::DoNotOptimize(read);
    }
    bytes(state, text);
}
BENCHMARK(BM_ReadText)->Unit(benchmark::kMillisecond);

// Builds the generic tree only. Together with BM_ReadTree it gives the cost of going to records by
// way of a tree, to set against BM_ReadText.
void BM_ParseTree(benchmark::State& state)
{
    const std::string& text = compact_text();
    for (auto _ : state) {
        auto tree = json::parse(text);
        if (!tree)
            state.SkipWithError("the records do not parse");
        benchmark::DoNotOptimize(tree);
    }
    bytes(state, text);
}
BENCHMARK(BM_ParseTree)->Unit(benchmark::kMillisecond);

void BM_ReadTree(benchmark::State& state)
{
    // Parsed once outside the loop, so only the step from tree to records is timed.
    const auto tree = json::parse(compact_text());
    for (auto _ : state) {
        auto read = json::read_tree<Sheet>(*tree);
        if (!read)
            state.SkipWithError(read.error().message().c_str());
        benchmark::DoNotOptimize(read);
    }
    bytes(state, compact_text());
}
BENCHMARK(BM_ReadTree)->Unit(benchmark::kMillisecond);

void BM_ReadBuffered(benchmark::State& state)
{
    // Only 15 bytes longer than the compact text, so the time compares with BM_ReadText almost
    // directly.
    const std::string& text = blocked_text();
    for (auto _ : state) {
        auto read = json::read_json<Blocked>(text);
        if (!read)
            state.SkipWithError(read.error().message().c_str());
        benchmark::DoNotOptimize(read);
    }
    bytes(state, text);
}
BENCHMARK(BM_ReadBuffered)->Unit(benchmark::kMillisecond);

void BM_WritePretty(benchmark::State& state)
{
    for (auto _ : state) {
        std::string text = json::to_pretty(sheet());
        benchmark::DoNotOptimize(text);
    }
    // Counted by the compact length, not by that of the pretty text, so the rate compares with
    // BM_WriteCompact.
    bytes(state, compact_text());
}
BENCHMARK(BM_WritePretty)->Unit(benchmark::kMillisecond);

void BM_WriteCompact(benchmark::State& state)
{
    for (auto _ : state) {
        std::string text = json::to_compact_string(sheet());
        benchmark::DoNotOptimize(text);
    }
    bytes(state, compact_text());
}
BENCHMARK(BM_WriteCompact)->Unit(benchmark::kMillisecond);

// The counterpart of BM_ReadTree: records to a tree, with freeing the tree inside the time.
void BM_WriteTree(benchmark::State& state)
{
    for (auto _ : state) {
        json::Value tree = json::to_tree(sheet());
        benchmark::DoNotOptimize(tree);
    }
    bytes(state, compact_text());
}
BENCHMARK(BM_WriteTree)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
