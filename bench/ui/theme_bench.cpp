// What the theme costs a frame: the ribbon's frame at 1440 px drawn with the painter's own vector
// icons and with the icon set's cached textures (in English and in Arabic), a palette built from
// its tables, an icon rasterised on a cache miss, and reading the settings file.

#include "toolkit.h"

#include "doc/construct.h"
#include "engine/session.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/ribbon/ribbon.h"
#include "ui/state/ui_state.h"
#include "ui/theme/icon_raster.h"
#include "ui/theme/theme_palette.h"

#include <benchmark/benchmark.h>
#include <imgui.h>

#include <string>
#include <string_view>

namespace {

using namespace calvera;

using bench_ui::Toolkit;

void ribbon_frames(benchmark::State& state, bool icon_set, std::string_view language = "en")
{
    Toolkit toolkit;
    // Textures are handed out without a GPU: the frame's cost is the lookup and the image shape.
    std::uint64_t next = 1;
    ui::IconTextureCache cache(ui::IconTextureBackend{
        [&](const std::string&, int, const std::vector<std::uint8_t>&) { return next++; }, [](std::uint64_t) {}});
    ui::set_icon_texture_cache(icon_set ? &cache : nullptr);
    ui::AppState app{engine::session_new(doc::new_document())};
    // As the window's frame does: the language in use for every text, the frame mirrored for Arabic.
    app.interface_language = std::string(language);
    ui::set_ui_language(ui::language_or_default(language));
    auto frame = [&] {
        ImGui::NewFrame();
        benchmark::DoNotOptimize(ui::draw_ribbon(app, 1440));
        ImGui::Render();
    };
    for (int i = 0; i < 3; ++i)
        frame();
    for (auto _ : state)
        frame();
    ui::set_icon_texture_cache(nullptr);
    ui::set_ui_language(ui::language_or_default("en"));
}

void BM_RibbonFrameVectorIcons(benchmark::State& state) { ribbon_frames(state, false); }
BENCHMARK(BM_RibbonFrameVectorIcons)->Unit(benchmark::kMicrosecond);

void BM_RibbonFrameIconSet(benchmark::State& state) { ribbon_frames(state, true); }
BENCHMARK(BM_RibbonFrameIconSet)->Unit(benchmark::kMicrosecond);

// The same frame with every text translated and shaped right to left, beside the English one.
void BM_RibbonFrameIconSetArabic(benchmark::State& state) { ribbon_frames(state, true, "ar"); }
BENCHMARK(BM_RibbonFrameIconSetArabic)->Unit(benchmark::kMicrosecond);

void BM_ThemePalette(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ui::theme_palette(i & 1, static_cast<ui::Accent>(i % 6), i & 2));
        ++i;
    }
}
BENCHMARK(BM_ThemePalette);

void BM_RasteriseIcon24(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ui::rasterise_icon("paste", 24, 0xFF202020u, false));
}
BENCHMARK(BM_RasteriseIcon24)->Unit(benchmark::kMicrosecond);

// A settings file as a long-used installation has it: the window, the theme, the language and a
// few hundred keys of other parts' memory.
std::string settings_text()
{
    std::string text = R"({"accent":"cyan","colorTheme":"paper","language":"ar","theme":"system",)"
                       R"("window":{"position":[120,80],"width":1440,"height":920,"maximized":false,"monitor":[2560,1440]})";
    for (int i = 0; i < 300; ++i)
        text += ",\"part" + std::to_string(i) + "\":{\"open\":true,\"width\":" + std::to_string(200 + i) +
                ",\"recent\":[\"a\",\"b\",\"c\"]}";
    text += "}";
    return text;
}

void BM_SettingsLoad(benchmark::State& state)
{
    const std::string text = settings_text();
    for (auto _ : state)
        benchmark::DoNotOptimize(ui::load_ui_state(text));
}
BENCHMARK(BM_SettingsLoad)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
