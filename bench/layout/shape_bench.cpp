// Shaping paragraph text into clusters, beside HarfBuzz alone on the same text in the same run: the
// itemisation, face choice, grapheme walk and cluster records must cost a fraction of the shaping.

#include "fonts/harfbuzz_face.h"
#include "fonts/resolve.h"
#include "layout/para/shape.h"

#include <benchmark/benchmark.h>
#include <harfbuzz/hb.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace calvera;

// Times two routes over identical text: shape_paragraph() goes through the layout module's
// shape_text_piece(), bare_hb_shape() gives the whole string straight to HarfBuzz. Each route runs
// once with Latin and once with Arabic text, using the same font family on both sides. All four
// report bytes per second, so the gap within a pair is what the layout module adds around the
// shaping.
constexpr std::size_t kParagraphBytes = 1200;

// Appends whole sentences until the size is reached, so the result may be longer than asked but
// never ends inside a UTF-8 character. The 112-byte Latin sentence goes in 11 times, for 1232
// bytes. The sentence must not be empty, or the loop would not end.
std::string repeat_to(std::string_view sentence, std::size_t bytes)
{
    std::string text;
    while (text.size() < bytes)
        text += sentence;
    return text;
}

const std::string& latin_text()
{
    // Words such as "office", "fifty" and "flying" bring in ffi, fi and fl, which many fonts draw
    // as ligatures.
    static const std::string text = repeat_to(
        "The quick brown fox jumps over the lazy dog, while office affairs of fifty flying officers "
        "wait for their turn. ",
        kParagraphBytes);
    return text;
}

const std::string& arabic_text()
{
    // Arabic letters take two bytes each in UTF-8, so the same byte count holds far fewer
    // characters than the Latin text; compare speeds within a script, not across.
    static const std::string text = repeat_to(
        "\u064A\u062D\u062A\u0627\u062C \u0627\u0644\u0646\u0635 \u0627\u0644\u0639\u0631\u0628\u064A "
        "\u0625\u0644\u0649 \u062A\u0634\u0643\u064A\u0644 \u0635\u062D\u064A\u062D \u0644\u0644\u062D\u0631"
        "\u0648\u0641 \u0627\u0644\u0645\u062A\u0635\u0644\u0629 \u0641\u064A \u0643\u0644 \u0633\u0637\u0631 "
        "\u0645\u0646 \u0627\u0644\u0635\u0641\u062D\u0629. ",
        kParagraphBytes);
    return text;
}

// Arabic runs of a document carry the right-to-left run property, so all their characters,
// spaces and punctuation included, take the complex-script face.
layout::RunStyleRef bench_style(bool rtl)
{
    layout::RunStyle style;
    style.rtl = rtl;
    style.font = "Liberation Serif";
    style.fontCs = "Noto Naskh Arabic";
    style.size = 12;
    style.sizeCs = 12;
    style.kern = 1;  // kerning on, as most documents have it
    return std::make_shared<const layout::RunStyle>(style);
}

void shape_paragraph(benchmark::State& state, const std::string& text, bool rtl)
{
    auto style = bench_style(rtl);
    // One bidi level per byte of text: 1 means right to left. Left-to-right text gets an empty
    // list.
    std::vector<std::uint8_t> levels(rtl ? text.size() : 0, 1);
    auto shape_once = [&] {
        layout::ParaBuild build;
        build.para.levels = levels;
        build.para.text_len = text.size();
        layout::shape_text_piece(build, text, 0, style, layout::TextSource::Paragraph);
        return build;
    };
    // The first call catalogues the system fonts and builds coverage tables: not what is measured.
    benchmark::DoNotOptimize(shape_once().para.clusters.data());
    for (auto _ : state) {
        // A new build for every iteration, since shaping adds to the one it is given. Copying the
        // levels is therefore timed as well.
        layout::ParaBuild build;
        build.para.levels = levels;
        build.para.text_len = text.size();
        layout::shape_text_piece(build, text, 0, style, layout::TextSource::Paragraph);
        benchmark::DoNotOptimize(build.para.clusters.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void bare_hb_shape(benchmark::State& state, const std::string& text, const char* family, bool rtl)
{
    const fonts::FontFace* face = fonts::resolve_family(family, false, false).face;
    hb_font_t* font = fonts::face_hb_font(*face);
    // One buffer serves all iterations, which spares an allocation per pass.
    hb_buffer_t* buffer = hb_buffer_create();
    for (auto _ : state) {
        // After hb_shape() the buffer holds glyphs instead of text, so it has to be emptied before
        // text is added again. Clearing also drops the direction, which is why that is set in
        // every pass.
        hb_buffer_clear_contents(buffer);
        hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
        hb_buffer_set_direction(buffer, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        // Fills in only what is still unset, here script and language; the direction given above
        // stays.
        hb_buffer_guess_segment_properties(buffer);
        // With no feature list HarfBuzz applies its defaults, which include kerning, as the style
        // on the other side asks for.
        hb_shape(font, buffer, nullptr, 0);
        benchmark::DoNotOptimize(hb_buffer_get_length(buffer));
    }
    hb_buffer_destroy(buffer);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_ShapeLatin(benchmark::State& state) { shape_paragraph(state, latin_text(), false); }
void BM_BareHarfBuzzLatin(benchmark::State& state) { bare_hb_shape(state, latin_text(), "Liberation Serif", false); }
void BM_ShapeArabic(benchmark::State& state) { shape_paragraph(state, arabic_text(), true); }
void BM_BareHarfBuzzArabic(benchmark::State& state)
{
    // The family must stay the one bench_style() names as fontCs, or the pair would compare
    // different fonts.
    bare_hb_shape(state, arabic_text(), "Noto Naskh Arabic", true);
}

BENCHMARK(BM_ShapeLatin);
BENCHMARK(BM_BareHarfBuzzLatin);
BENCHMARK(BM_ShapeArabic);
BENCHMARK(BM_BareHarfBuzzArabic);

}


BENCHMARK_MAIN();
