// Typing into the desktop window: one character a frame into a ten-page document of Arabic and
// Latin paragraphs, at the window's 1440 x 920, beside frames in the same window with nothing to
// do. Each frame is timed on its own; the median and the 95th percentile are reported as counters.
// Set DISPLAY (a virtual display such as `Xvfb :9 -screen 0 1920x1080x24 -noreset` will do).

#include "base/env.h"
#include "engine/executor.h"
#include "ui/control_dispatch.h"
#include "ui/frame_host.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace calvera;

constexpr int kParagraphs = 72;  // about ten Letter pages at the default size

struct Window {
    std::unique_ptr<ui::FrameHost> host;
    std::unique_ptr<ui::DesktopApp> app;
    std::string problem;

    Window()
    {
        auto created = ui::FrameHost::create(std::nullopt);
        if (!created) {
            problem = created.error();
            return;
        }
        host = std::move(*created);
        app = ui::create_app(ui::LaunchOptions{}, ui::AppContext{std::nullopt, host->waker()});
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!app->splash.finished && std::chrono::steady_clock::now() < give_up) {
            host->run_frame(*app);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!app->splash.finished)
            problem = "the start-up did not finish";
    }
    ~Window()
    {
        app.reset();
        host.reset();
    }

    void control(std::string_view method, json::Value params = json::Value::object())
    {
        (void)ui::control_dispatch(app->state, ui::ControlRequest{std::string(method), std::move(params), {}});
    }

    // The document, typed in through the engine so only the benchmark's own typing is measured.
    void fill()
    {
        const std::string arabic =
            "هذه فقرة عربية طويلة تكتب لقياس سرعة الكتابة في نافذة البرنامج وتحتوي على كلمات كثيرة تملأ السطر ";
        const std::string latin =
            "This Latin paragraph is long enough to fill several lines of the page at the default size. ";
        engine::Session& session = app->state.session;
        for (int i = 0; i < kParagraphs; ++i) {
            std::string text;
            for (int k = 0; k < 4; ++k)
                text += i % 2 ? latin : arabic;
            (void)engine::execute(session, "text.insert", json::Value::object({{"text", text}}));
            (void)engine::execute(session, "text.newParagraph", json::Value::object());
        }
        control("ui.focus");
        for (int i = 0; i < 5; ++i)
            host->run_frame(*app);
    }
};

void report(benchmark::State& state, std::vector<double>& ms)
{
    if (ms.empty())
        return;
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p95_ms"] = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
}

void run_frames(benchmark::State& state, bool typing)
{
    if (!base::env::is_set("DISPLAY")) {
        state.SkipWithError("no display: set DISPLAY");
        return;
    }
    Window window;
    if (!window.problem.empty()) {
        state.SkipWithError(window.problem.c_str());
        return;
    }
    window.fill();
    std::vector<double> ms;
    int n = 0;
    for (auto _ : state) {
        if (typing)
            window.control("ui.text", json::Value::object({{"text", n++ % 2 ? "a" : "ب"}}));
        const auto start = std::chrono::steady_clock::now();
        window.host->run_frame(*window.app);
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        ms.push_back(took.count());
        state.SetIterationTime(took.count() / 1000);
    }
    report(state, ms);
}

void BM_TypingFrame(benchmark::State& state) { run_frames(state, true); }
void BM_EmptyFrame(benchmark::State& state) { run_frames(state, false); }

BENCHMARK(BM_TypingFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(300);
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(300);

}

BENCHMARK_MAIN();
