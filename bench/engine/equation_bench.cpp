// Equations through the session: a page of 30 display equations laid out from scratch, and a
// keystroke inside one of them with the page laid out again.

#include "doc/construct.h"
#include "engine/executor.h"
#include "engine/layout_caret_geometry.h"
#include "engine/session.h"

#include <benchmark/benchmark.h>

#include <array>
#include <string_view>

namespace {

using namespace calvera;

// Backslashes are doubled for C++, so the four in a row in the matrix and aligned sources reach
// the parser as two, the LaTeX row break.
constexpr std::array<std::string_view, 10> kSources = {
    "x = \\frac{-b \\pm \\sqrt{b^2-4ac}}{2a}",
    "\\sum_{i=1}^{n} i^2 = \\frac{n(n+1)(2n+1)}{6}",
    "\\int_{-\\infty}^{\\infty} e^{-x^2} dx = \\sqrt{\\pi}",
    "\\left[ \\frac{x}{1+\\frac{1}{y}} \\right] = \\begin{pmatrix} 1 & 2 \\\\ 3 & 4 \\end{pmatrix}",
    "\\hat{x} + \\vec{v} + \\overline{x+y} + \\sqrt[3]{1+\\sqrt{1+\\sqrt{x}}}",
    "f(x) = \\frac{1}{\\sigma\\sqrt{2\\pi}} e^{-\\frac{(x-\\mu)^2}{2\\sigma^2}}",
    "\\lim_{x \\to 0} \\frac{\\sin x}{x} = 1",
    "e^{i\\pi} + 1 = 0",
    "\\begin{aligned} a &= b + c \\\\ d &= e + f + g \\end{aligned}",
    "(a+b)^n = \\sum_{k=0}^{n} \\binom{n}{k} a^k b^{n-k}",
};

// Inserts 30 equations, using each of the ten sources three times, and starts a new paragraph
// after each so that the next one goes in on its own.
engine::Session page_of_equations()
{
    engine::Session session = engine::session_new(doc::document_from_plain_text(""));
    for (std::size_t i = 0; i < 30; ++i) {
        (void)engine::execute(session, "insert.equation",
                              json::Value::object({{"latex", json::Value(kSources[i % kSources.size()])},
                                                   {"display", true},
                                                   {"edit", false}}));
        (void)engine::execute(session, "text.newParagraph", json::Value::object());
    }
    return session;
}

void BM_PageOf30DisplayEquations(benchmark::State& state)
{
    engine::Session session = page_of_equations();
    for (auto _ : state) {
        // Without this reset, the second pass onwards could reuse the layout of the first. The
        // reset itself is inside the measured time.
        engine::reset_layout_caches(session);
        auto layout = engine::session_layout(session);
        benchmark::DoNotOptimize(layout);
    }
}
BENCHMARK(BM_PageOf30DisplayEquations)->Unit(benchmark::kMillisecond);

// Two keystrokes an iteration (a character, then Backspace), each followed by the page's layout,
// which lays out only the changed paragraph again.
void BM_KeystrokeInEquation(benchmark::State& state)
{
    // The page is laid out once before the loop, so the first measured keystroke also finds the
    // caches filled.
    engine::Session session = page_of_equations();
    (void)engine::session_layout(session);
    // The index counts from zero, so this is the eleventh paragraph. With one equation to a
    // paragraph it holds source 10 % 10 = 0, the quadratic formula. The caret has to be there
    // before equation.edit, which opens the equation that the typing commands then change.
    session.selection = engine::selection_caret(doc::Pos{doc::StoryRef{}, {10}, 0});
    (void)engine::execute(session, "equation.edit", json::Value::object());
    const json::Value typed = json::Value::object({{"text", "y"}});
    for (auto _ : state) {
        (void)engine::execute(session, "equation.type", typed);
        // The layout is asked for after each keystroke, as a view would do. The Backspace that
        // follows removes the "y", so the equation does not grow from one pass to the next.
        benchmark::DoNotOptimize(engine::session_layout(session));
        (void)engine::execute(session, "equation.backspace", json::Value::object());
        benchmark::DoNotOptimize(engine::session_layout(session));
    }
    // Counts two items a pass, so the items-per-second figure is in keystrokes, while the reported
    // time is still for the pair.
    state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_KeystrokeInEquation)->Unit(benchmark::kMicrosecond);

}

BENCHMARK_MAIN();
