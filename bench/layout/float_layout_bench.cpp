// Floating pictures in the page flow: a cold layout of the generated document with one square-wrapped
// picture at the start of every page against the same document without them, and the relayout of a
// 50-page document after one of its pictures moved.

#include "../docx/generated_document.h"
#include "doc/paragraph.h"
#include "docx/read/read_docx.h"
#include "layout/page_driver.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace calvera::layout {
namespace {

const doc::Document& generated()
{
    static const doc::Document document = [] {
        auto read = docx::read_docx(bench::package());
        if (!read) {
            std::fprintf(stderr, "the generated document does not read: %s\n", read.error().message().c_str());
            std::abort();
        }
        return std::move(*read);
    }();
    return document;
}

doc::InlineObject square_picture(float x)
{
    doc::InlineObject::Image image;
    image.media = "picture.png";
    image.w = 120;
    image.h = 90;
    image.placement.wrap = doc::WrapKind::Square;
    image.placement.hRel = doc::RelFrom::Column;
    image.placement.vRel = doc::RelFrom::Paragraph;
    image.placement.x = x;
    image.placement.dist = 9;
    doc::InlineObject object;
    object.value = std::move(image);
    return object;
}

// The body paragraphs that open a page of the layout without floats.
std::vector<std::size_t> page_openers(const doc::Document& document)
{
    LayoutContext context;
    DocLayout layout;
    layout_document(layout, document, context, print_layout_options(NumeralMode::Arabic));
    std::vector<std::size_t> out;
    for (const auto& page : layout.pages) {
        const auto block = static_cast<std::size_t>(page.first_block);
        if (block < document.body.size() && document.body[block]->paragraph() && (out.empty() || out.back() != block))
            out.push_back(block);
    }
    return out;
}

doc::Document with_floats(doc::Document document)
{
    for (const std::size_t block : page_openers(document)) {
        doc::Paragraph* paragraph = doc::make_block_mut(document.body[block]).paragraph();
        (void)doc::insert_object_in_paragraph(*paragraph, 0, square_picture(0), doc::CharProps{});
    }
    return document;
}

// The generated document cut to its first 50 pages.
doc::Document fifty_pages()
{
    doc::Document document = generated();
    LayoutContext context;
    DocLayout layout;
    layout_document(layout, document, context, print_layout_options(NumeralMode::Arabic));
    if (layout.pages.size() > 50)
        document.body.resize(static_cast<std::size_t>(layout.pages[50].first_block));
    return document;
}

void cold_layout(benchmark::State& state, const doc::Document& document)
{
    const LayoutOptions options = print_layout_options(NumeralMode::Arabic);
    std::size_t pages = 0;
    for (auto _ : state) {
        LayoutContext context;
        DocLayout layout;
        layout_document(layout, document, context, options);
        pages = layout.pages.size();
        benchmark::DoNotOptimize(layout);
    }
    state.counters["pages"] = static_cast<double>(pages);
}

void BM_ColdLayoutWithoutFloats(benchmark::State& state) { cold_layout(state, generated()); }
BENCHMARK(BM_ColdLayoutWithoutFloats)->Unit(benchmark::kMillisecond);

void BM_ColdLayoutOneFloatPerPage(benchmark::State& state)
{
    static const doc::Document document = with_floats(generated());
    cold_layout(state, document);
}
BENCHMARK(BM_ColdLayoutOneFloatPerPage)->Unit(benchmark::kMillisecond);

// A picture near the middle moves 10 pt to the right and back, as dragging it does; the context is warm.
void BM_RelayoutAfterMovingOneFloat(benchmark::State& state)
{
    doc::Document document = with_floats(fifty_pages());
    const LayoutOptions options = print_layout_options(NumeralMode::Arabic);
    LayoutContext context;
    DocLayout layout;
    layout_document(layout, document, context, options);
    std::vector<std::size_t> holders;
    for (std::size_t i = 0; i < document.body.size(); ++i) {
        const doc::Paragraph* paragraph = document.body[i]->paragraph();
        if (paragraph && !paragraph->objects().empty())
            holders.push_back(i);
    }
    if (holders.empty()) {
        state.SkipWithError("no picture was placed");
        return;
    }
    const std::size_t target = holders[holders.size() / 2];
    float x = 0;
    std::size_t pages = 0;
    float placed_x = 0;
    for (auto _ : state) {
        state.PauseTiming();
        x = x == 0 ? 10 : 0;
        if (doc::Paragraph* paragraph = doc::make_block_mut(document.body[target]).paragraph()) {
            auto edit = paragraph->edit();
            for (auto& object : edit.objects())
                if (auto* image = std::get_if<doc::InlineObject::Image>(&object.value))
                    image->placement.x = x;
        }
        state.ResumeTiming();
        layout_document(layout, document, context, options);
        pages = layout.pages.size();
    }
    // Proof that the picture moved: where the last run drew it, from its column's edge.
    for (const auto& page : layout.pages)
        for (const auto& item : page.body)
            if (const auto* box = item.get_if<PictureBox>(); box && box->path == doc::BlockPath{static_cast<std::uint32_t>(target)})
                placed_x = box->rect.x;
    state.counters["pages"] = static_cast<double>(pages);
    state.counters["placed_x"] = placed_x;
    state.counters["moved_to"] = x;
}
// An odd count of moves leaves the picture 10 pt to the right, which the counters show.
BENCHMARK(BM_RelayoutAfterMovingOneFloat)->Iterations(501)->Unit(benchmark::kMillisecond);

}
}

BENCHMARK_MAIN();
