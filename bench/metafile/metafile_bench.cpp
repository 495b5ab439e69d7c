/*
 * Measures what a busy EMF picture costs: first played into a drawing without painting, then
 * played and rendered on a page, with an empty page of the same size as the baseline to subtract.
 * The EMF bytes are assembled in memory before timing starts, so the loops time the playing, or
 * the wrapping and rendering, and not the building. The page benchmarks take their render thread
 * count from the benchmark argument, 1 or 8, and report wall time.
 */
#include "layout/paint/draw_item.h"
#include "metafile/metafile.h"
#include "render/render_page.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

using namespace calvera;

namespace {

struct Writer {
    std::vector<std::uint8_t> b;
    void u32(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b.push_back(std::uint8_t(v >> (8 * i)));
    }
    // The size field counts the 8 bytes of type and size as well as the fields, so an ellipse with
    // its four fields is declared as 24 bytes.
    void record(std::uint32_t type, std::initializer_list<std::int32_t> fields)
    {
        u32(type);
        u32(std::uint32_t(8 + 4 * fields.size()));
        for (auto f : fields)
            u32(std::uint32_t(f));
    }
};

// A chart-like EMF of 5,000 records: a pen and a brush per shape, rectangles, ellipses, polygons
// and polylines over a 1000 x 1000 device frame.
std::vector<std::uint8_t> five_thousand_records()
{
    Writer w;
    w.u32(1), w.u32(88);
    // The header must fill exactly the 88 bytes declared above: 2 + 8 + 1 + 7 + 4 words of four
    // bytes each.
    for (std::int32_t v : {0, 0, 1000, 1000, 0, 0, 25400, 25400})
        w.u32(std::uint32_t(v));
    w.u32(0x464D4520);
    for (int i = 0; i < 7; ++i)
        w.u32(0);
    for (std::int32_t v : {1000, 1000, 254, 254})
        w.u32(std::uint32_t(v));
    int records = 0;
    // Each round adds five records, so the loop ends after 1,000 rounds with 5,000 of them; the
    // header and the closing record come on top.
    for (int i = 0; records < 4999; ++i) {
        // The remainders stay below 950 and no shape reaches further than 40 units from its
        // corner, so the largest coordinate is 989, inside the 1000-unit frame.
        const std::int32_t x = (i * 37) % 950, y = (i * 53) % 950;
        w.record(39, {1, 0, std::int32_t((i * 2654435761U) & 0xFFFFFF)});  // brush
        w.record(37, {1});
        w.record(38, {2, 0, 1 + i % 3, 0, 0x202020});  // pen
        w.record(37, {2});
        switch (i % 4) {
        case 0: w.record(43, {x, y, x + 40, y + 30}); break;
        case 1: w.record(42, {x, y, x + 40, y + 30}); break;
        case 2: w.record(3, {0, 0, 0, 0, 4, x, y, x + 30, y, x + 40, y + 30, x, y + 20}); break;
        default: w.record(4, {0, 0, 0, 0, 3, x, y, x + 20, y + 40, x + 40, y}); break;
        }
        records += 5;
    }
    // The last field of the closing record repeats the record's own size, 8 + 3 * 4 = 20.
    w.record(14, {0, 0, 20});
    return w.b;
}

}

static void play_emf_5000(benchmark::State& state)
{
    const auto bytes = five_thousand_records();
    for (auto _ : state) {
        auto drawing = metafile::play_metafile(bytes);
        benchmark::DoNotOptimize(drawing->items.data());
    }
}
BENCHMARK(play_emf_5000)->Unit(benchmark::kMillisecond);

// Played and drawn over most of a Letter page at 96 dpi; fresh bytes each time, so the played
// drawing is not taken from the cache.
static void draw_emf_5000_on_page(benchmark::State& state)
{
    const auto bytes = five_thousand_records();
    doc::Document doc;
    render::RenderOptions options;
    options.threads = unsigned(state.range(0));
    const double scale = 96.0 / 72.0;
    for (auto _ : state) {
        layout::paint::Picture picture;
        picture.media = "chart.emf";
        picture.data = base::make_bytes(bytes);
        picture.frame = {72, 72, 468, 468};
        std::vector<layout::paint::DrawItem> items{layout::paint::DrawItem{picture}};
        auto pixmap = render::render_items_to_pixmap(doc, items, 816, 1056, render::PageTransform::scale(scale, scale),
                                                     options);
        benchmark::DoNotOptimize(pixmap.data.data());
    }
}
BENCHMARK(draw_emf_5000_on_page)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same page without the picture: what the page itself costs.
static void draw_empty_page(benchmark::State& state)
{
    doc::Document doc;
    render::RenderOptions options;
    options.threads = unsigned(state.range(0));
    const double scale = 96.0 / 72.0;
    for (auto _ : state) {
        std::vector<layout::paint::DrawItem> items;
        auto pixmap = render::render_items_to_pixmap(doc, items, 816, 1056, render::PageTransform::scale(scale, scale),
                                                     options);
        benchmark::DoNotOptimize(pixmap.data.data());
    }
}
BENCHMARK(draw_empty_page)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
