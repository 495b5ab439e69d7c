// Charts and SmartArt: a chart part of 100,000 points read into its picture beside the bare parse
// of the same part (the picture should cost at most three times the parse), and a document of 50
// charts of 10 series by 100 points and 10 SmartArt graphics written and read back.

#include "docx/drawing/chart_picture.h"
#include "docx/drawing/chart_spec.h"
#include "docx/drawing/diagram_drawing.h"
#include "docx/package/package.h"
#include "docx/read/read_docx.h"
#include "docx/write/write_docx.h"

#include "doc/construct.h"
#include "doc/paragraph.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace calvera;

// Measures charts and SmartArt at two levels. A single large chart part is parsed, or turned into
// a picture from a tree parsed beforehand, so the two times can be compared directly. A whole
// document of graphics is written, and the package that write_docx makes of it feeds both the
// unzip-and-parse floor and the full reader, so a change in the writer also changes what those two
// read. The inputs are built before the timed loops from fixed formulas, which keeps runs
// comparable.
doc::ChartSpec chart_spec(std::size_t series, std::size_t points, doc::ChartKind kind)
{
    doc::ChartSpec spec;
    spec.type = kind;
    for (std::size_t k = 0; k < points; ++k)
        spec.categories.push_back("C" + std::to_string(k));
    for (std::size_t s = 0; s < series; ++s) {
        doc::ChartSeries one;
        one.name = "Series " + std::to_string(s);
        // Values run from 0 to 32 and repeat every 97 points; the series number shifts the
        // pattern. Point 10 of series 2 gives (70 + 26) % 97 = 96, so 32.0, while point 1 of
        // series 0 gives 7 / 3, a fraction with a long decimal form.
        for (std::size_t k = 0; k < points; ++k)
            one.values.emplace_back(static_cast<double>((k * 7 + s * 13) % 97) / 3.0);
        spec.series.push_back(std::move(one));
    }
    return spec;
}

// 25 series of 4,000 points: the most the editable form holds, 100,000 points in all.
const std::string& big_chart_part()
{
    static const std::string xml = docx::write_chart_xml(chart_spec(25, 4000, doc::ChartKind::Line));
    return xml;
}

void BM_ParseChartPart(benchmark::State& state)
{
    const std::string& xml = big_chart_part();
    for (auto _ : state) {
        auto root = docx::parse_xml(xml);
        benchmark::DoNotOptimize(root);
    }
    // Iterations times part size turns the time into a throughput, which stays comparable when the
    // size of the part changes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * xml.size()));
}
BENCHMARK(BM_ParseChartPart)->Unit(benchmark::kMillisecond);

void BM_ReadChartPicture(benchmark::State& state)
{
    // Parsed once outside the loop, so the loop times only the step from tree to picture, without
    // the parse it is compared with.
    const auto root = docx::parse_xml(big_chart_part()).value();
    for (auto _ : state) {
        auto items = docx::read_chart(root, {}, 480, 288);
        benchmark::DoNotOptimize(items);
    }
}
BENCHMARK(BM_ReadChartPicture)->Unit(benchmark::kMillisecond);

doc::Document graphics_document()
{
    doc::Document d = doc::new_document();
    d.body.clear();
    // Wraps a graphic in an inline object, alone in its own paragraph. The size is copied out
    // before the graphic is moved into its shared holder; after the move g must not be read.
    const auto add = [&](doc::Graphic g) {
        doc::InlineObject::Graphic object;
        object.w = g.w;
        object.h = g.h;
        object.graphic = doc::Shared<doc::Graphic>(std::move(g));
        doc::Paragraph para = doc::new_paragraph();
        (void)doc::insert_object_in_paragraph(para, 0, doc::InlineObject{std::move(object)}, {});
        d.body.push_back(doc::share_block(std::move(para)));
    };
    for (std::size_t i = 0; i < 50; ++i) {
        doc::Graphic g;
        g.kind = doc::GraphicKind::Chart;
        g.w = 432;
        g.h = 252;
        // Cycles through the enum values 0 to 8: over 50 charts the first five kinds come six
        // times and the other four five times. A kind added to the enum is not covered until the 9
        // is raised.
        g.chart = chart_spec(10, 100, static_cast<doc::ChartKind>(i % 9));
        // Drawn from the spec stored just above, so the chart must be set first. The graphic then
        // carries both the editable spec and its picture.
        g.items = docx::chart_graphic_from_spec(*g.chart, {}, g.w, g.h);
        add(std::move(g));
    }
    for (std::size_t i = 0; i < 10; ++i) {
        doc::Graphic g;
        g.kind = doc::GraphicKind::Diagram;
        g.w = 432;
        g.h = 252;
        doc::SmartArtSpec spec;
        spec.layout = static_cast<doc::SmartArtLayout>(i % 8);
        // The second field is 1 for k = 2 and 5 and 0 for the other items, so the list is not
        // flat.
        for (std::size_t k = 0; k < 8; ++k)
            spec.items.push_back({"Step " + std::to_string(k), static_cast<std::uint8_t>(k % 3 == 2)});
        // The items are made while spec is still whole; the next line moves it into the graphic.
        g.items = docx::smart_art_graphic_items(spec, {}, g.w, g.h);
        g.smartArt = std::move(spec);
        add(std::move(g));
    }
    return d;
}

void BM_WriteChartsAndDiagrams(benchmark::State& state)
{
    const doc::Document d = graphics_document();
    for (auto _ : state) {
        auto bytes = docx::write_docx(d);
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_WriteChartsAndDiagrams)->Unit(benchmark::kMillisecond);

// The floor the reading is held to: unzipping the package and parsing every XML part.
void BM_Floor_UnzipAndParseChartsAndDiagrams(benchmark::State& state)
{
    const auto bytes = docx::write_docx(graphics_document()).value();
    for (auto _ : state) {
        auto table = docx::open_package(bytes).value();
        // Other entries are unzipped by open_package but not parsed.
        for (const auto& [name, part] : table)
            if (name.ends_with(".xml") || name.ends_with(".rels"))
                benchmark::DoNotOptimize(docx::read_xml_part(table, name));
    }
}
BENCHMARK(BM_Floor_UnzipAndParseChartsAndDiagrams)->Unit(benchmark::kMillisecond);

void BM_ReadChartsAndDiagrams(benchmark::State& state)
{
    const auto bytes = docx::write_docx(graphics_document()).value();
    for (auto _ : state) {
        auto d = docx::read_docx(bytes);
        benchmark::DoNotOptimize(d);
    }
}
BENCHMARK(BM_ReadChartsAndDiagrams)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
