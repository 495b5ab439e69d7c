#include "../render/page_text.h"
#include "pdf/pdf_export.h"
#include "pdf/pdf_finish.h"
#include "pdf/qpdf_pass.h"

#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <cairo.h>

using namespace calvera;

// 245 full pages of text, the size of the generated long document.
static void write_pdf_245_pages(benchmark::State& state)
{
    doc::Document doc;
    std::vector<pdf::ItemsPage> pages(245);
    const auto items = bench::page_of_text();
    for (auto& page : pages)
        page.items = items;
    for (auto _ : state) {
        auto out = pdf::write_pdf_items(doc, pages, pdf::PdfOptions{});
        benchmark::DoNotOptimize(out->bytes.data());
    }
}
BENCHMARK(write_pdf_245_pages)->Unit(benchmark::kMillisecond)->Iterations(3);

// A file as the 2D library writes it, before the finishing pass: 245 tagged pages of 46 lines.
static std::vector<std::uint8_t> unfinished_pdf()
{
    std::vector<std::uint8_t> bytes;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(
        [](void* closure, const unsigned char* data, unsigned int length) {
            auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
            out->insert(out->end(), data, data + length);
            return CAIRO_STATUS_SUCCESS;
        },
        &bytes, 612, 792);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, "Benchmark");
    cairo_t* cr = cairo_create(surface);
    cairo_select_font_face(cr, "Liberation Serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 11);
    for (int page = 0; page < 245; ++page) {
        for (int line = 0; line < 46; ++line) {
            cairo_tag_begin(cr, "P", nullptr);
            cairo_move_to(cr, 72, 86 + line * 14.0);
            cairo_show_text(cr, "The quick brown fox jumps over the lazy dog while the page keeps its margins.");
            cairo_tag_end(cr, "P");
        }
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return bytes;
}

static pdf::PdfFinish bench_finish()
{
    pdf::PdfFinish f;
    f.producer = "Norvel Calvera";
    f.language = "en-GB";
    f.title = "Benchmark";
    return f;
}

// The finishing pass alone, straight on the written file and through the general PDF library.
static void finish_direct(benchmark::State& state)
{
    const auto bytes = unfinished_pdf();
    for (auto _ : state)
        benchmark::DoNotOptimize(pdf::finish_written_pdf(bytes, bench_finish()));
}
BENCHMARK(finish_direct)->Unit(benchmark::kMillisecond);

static void finish_general(benchmark::State& state)
{
    const auto bytes = unfinished_pdf();
    for (auto _ : state)
        benchmark::DoNotOptimize(pdf::finish_pdf(bytes, bench_finish()));
}
BENCHMARK(finish_general)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
