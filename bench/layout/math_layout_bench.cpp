// Equation layout: a page of display equations, and one keystroke's relayout of an equation.

#include "doc/math_latex.h"
#include "layout/math/math_layout.h"

#include <benchmark/benchmark.h>

#include <array>
#include <string_view>
#include <vector>

namespace {

using namespace calvera;

// Parses LaTeX sources into math lists before the timing starts, so the loops measure layout and
// not parsing. One benchmark lays out a whole page of these equations, the other edits a single
// equation and lays it out again. Both build one math context up front and give every layout a
// fresh copy of it, together with an equation counter that starts at zero.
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

// Goes round the ten sources three times, so every equation appears equally often among the 30.
std::vector<doc::MList> page_of_equations()
{
    std::vector<doc::MList> page;
    for (std::size_t i = 0; i < 30; ++i)
        page.push_back(doc::parse_latex_math(kSources[i % kSources.size()]));
    return page;
}

void BM_PageOf30DisplayEquations(benchmark::State& state)
{
    const auto page = page_of_equations();
    layout::MathLayoutContext base = layout::make_math_context("Cambria Math", 11, {});
    for (auto _ : state) {
        // All equations of a page share this counter, which is set back for each iteration so that
        // every pass starts from the same state.
        std::uint32_t counter = 0;
        float height = 0;
        for (const auto& nodes : page) {
            layout::MathLayoutContext ctx = base;
            auto eq = layout::layout_equation(ctx, nodes, true, 450, {}, counter);
            height += eq.ascent + eq.descent;
        }
        // The summed height depends on every equation's result, which keeps the compiler from
        // dropping the layouts.
        benchmark::DoNotOptimize(height);
    }
}
BENCHMARK(BM_PageOf30DisplayEquations)->Unit(benchmark::kMicrosecond);

// A character typed into the equation's last run, then the equation laid out again.
void BM_KeystrokeRelayout(benchmark::State& state)
{
    const auto source = doc::parse_latex_math(kSources[5]);
    layout::MathLayoutContext base = layout::make_math_context("Cambria Math", 11, {});
    for (auto _ : state) {
        // Each iteration edits a new copy; appending to the source itself would make the equation
        // one node longer every time. The copy and the append are part of the measured time.
        doc::MList nodes = source;
        doc::MRun typed;
        typed.text = "y";
        nodes.push_back(doc::MNode(std::move(typed)));
        layout::MathLayoutContext ctx = base;
        std::uint32_t counter = 0;
        auto eq = layout::layout_equation(ctx, nodes, true, 450, {}, counter);
        benchmark::DoNotOptimize(eq.width);
    }
}
BENCHMARK(BM_KeystrokeRelayout)->Unit(benchmark::kMicrosecond);

}

BENCHMARK_MAIN();
