/*
 * Times the two steps from draw items to an image file: painting the sample page into a pixmap,
 * and encoding a finished pixmap as PNG. Each benchmark prepares its input before its loop, so
 * shaping the text is not measured.
 */
#include "page_text.h"
#include "render/render_page.h"

#include <benchmark/benchmark.h>

using namespace calvera;

// A Letter page at 96 dpi (816 x 1056 pixels), on one worker and on eight.
static void render_page_letter(benchmark::State& state)
{
    doc::Document doc;
    const auto items = bench::page_of_text();
    render::RenderOptions options;
    options.threads = unsigned(state.range(0));
    // Points become pixels: 612 x 792 times 4/3 gives 816 x 1056.
    const double scale = 96.0 / 72.0;
    for (auto _ : state) {
        auto pixmap = render::render_items_to_pixmap(doc, items, 816, 1056, render::PageTransform::scale(scale, scale),
                                                     options);
        benchmark::DoNotOptimize(pixmap.data.data());
    }
}
// Wall-clock time is used because the main thread's CPU time would leave out work done on other
// threads.
BENCHMARK(render_page_letter)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

static void encode_png_letter(benchmark::State& state)
{
    doc::Document doc;
    const auto items = bench::page_of_text();
    render::RenderOptions options;
    auto pixmap = render::render_items_to_pixmap(doc, items, 816, 1056, render::PageTransform::scale(4.0 / 3, 4.0 / 3),
                                                 options);
    for (auto _ : state)
        benchmark::DoNotOptimize(render::encode_png(pixmap));
}
BENCHMARK(encode_png_letter)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
