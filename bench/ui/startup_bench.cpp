// From nothing to the first presented frame: the desktop program's window, start-up and splash,
// beside a bare window with the same window system, GL and toolkit set-up and an empty frame.
// Both run on the same display in the same run: set DISPLAY (a virtual display such as
// `Xvfb :9 -screen 0 1920x1080x24 -noreset` will do: without -noreset the server resets when the
// first window closes and refuses the second for a moment).

#include "base/env.h"
#include "ui/shell/frame_host.h"

#include <GL/gl.h>
#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <memory>

namespace {

using namespace calvera;

bool ensure_display(benchmark::State& state)
{
    if (base::env::is_set("DISPLAY"))
        return true;
    state.SkipWithError("no display: set DISPLAY");
    return false;
}

void BM_DesktopFirstFrame(benchmark::State& state)
{
    if (!ensure_display(state))
        return;
    for (auto _ : state) {
        auto host = ui::FrameHost::create(std::nullopt);
        if (!host) {
            state.SkipWithError(host.error().c_str());
            return;
        }
        auto app = ui::create_app(ui::LaunchOptions{}, ui::AppContext{std::nullopt, (*host)->waker()});
        benchmark::DoNotOptimize((*host)->run_frame_and_capture(*app).width);
        state.PauseTiming();
        app.reset();
        host->reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DesktopFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_BareWindowFirstFrame(benchmark::State& state)
{
    if (!ensure_display(state))
        return;
    for (auto _ : state) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            state.SkipWithError(SDL_GetError());
            return;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1440, 920,
                                              SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
        SDL_GLContext gl = SDL_GL_CreateContext(window);
        ImGuiContext* context = ImGui::CreateContext();
        ImGui::GetIO().IniFilename = nullptr;
        ImGui_ImplOpenGL3_Init("#version 330 core");
        ImGui::GetIO().DisplaySize = ImVec2(1440, 920);
        ImGui_ImplOpenGL3_NewFrame();
        ImGui::NewFrame();
        ImGui::Render();
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        glFinish();
        SDL_GL_SwapWindow(window);
        state.PauseTiming();
        ImGui_ImplOpenGL3_Shutdown();
        ImGui::DestroyContext(context);
        SDL_GL_DeleteContext(gl);
        SDL_DestroyWindow(window);
        SDL_Quit();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BareWindowFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

}

BENCHMARK_MAIN();
