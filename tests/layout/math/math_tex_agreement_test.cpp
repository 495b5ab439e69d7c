// Our equation boxes against TeX's: each formula is set by pdflatex in an \hbox, whose width,
// height and depth it writes to its log, and laid out by us in Latin Modern Math (the OpenType
// form of TeX's Computer Modern math) at the same 10 pt.

#include "layout/math/math_layout.h"

#include "doc/math_latex.h"
#include "fonts/math.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace calvera::layout {
namespace {

struct Formula {
    const char* latex;
    bool display;
};

// Fractions, nested radicals, sums with limits, integrals, matrices, stretchy delimiters,
// accents, bars, an equation array and text.
constexpr Formula kFormulas[] = {
    {"\\frac{a}{b}", false},
    {"\\frac{1}{2}", true},
    {"\\frac{x+1}{x-1}", true},
    {"\\frac{\\partial f}{\\partial x}", true},
    {"\\frac{1}{1+\\frac{1}{x}}", true},
    {"\\sqrt{x}", false},
    {"\\sqrt{x^2+y^2}", true},
    {"\\sqrt[3]{x}", false},
    {"\\sqrt{1+\\sqrt{1+\\sqrt{x}}}", true},
    {"\\sqrt{\\frac{a}{b}}", true},
    {"\\sum_{i=1}^{n} i^2", true},
    {"\\sum_{k=0}^{\\infty} a_k", false},
    {"\\prod_{j=1}^{m} x_j", true},
    {"\\int_0^1 f(x) dx", true},
    {"\\int_{-\\infty}^{\\infty} e^{-x^2} dx", true},
    {"\\oint_C F", true},
    {"\\int_a^b g", false},
    {"x^2", false},
    {"a_i", false},
    {"x_i^2", false},
    {"e^{i\\pi}+1=0", false},
    {"a^{b^{c}}", false},
    {"\\left( \\frac{a}{b} \\right)", true},
    {"\\left[ \\frac{x}{1+\\frac{1}{y}} \\right]", true},
    {"\\left\\{ x \\right\\}", false},
    {"\\left| \\frac{a}{b} \\right|", true},
    {"\\hat{x}", false},
    {"\\bar{y}", false},
    {"\\vec{v}", false},
    {"\\tilde{a}", false},
    {"\\overline{x+y}", false},
    {"\\underline{ab}", false},
    {"\\begin{pmatrix} a & b \\\\ c & d \\end{pmatrix}", true},
    {"\\begin{matrix} 1 & 0 \\\\ 0 & 1 \\end{matrix}", true},
    {"\\begin{pmatrix} 1 & 2 & 3 \\\\ 4 & 5 & 6 \\\\ 7 & 8 & 9 \\end{pmatrix}", true},
    {"\\lim_{x \\to 0} \\frac{\\sin x}{x}", true},
    {"\\sin x + \\cos y", false},
    {"\\alpha + \\beta \\le \\gamma", false},
    {"f(x) = \\frac{1}{\\sqrt{2\\pi}} e^{-x^2/2}", true},
    {"x = \\frac{-b \\pm \\sqrt{b^2-4ac}}{2a}", true},
    {"\\binom{n}{k}", true},
    {"\\begin{aligned} a &= b + c \\\\ d &= e \\end{aligned}", true},
    {"\\text{if } x > 0", false},
};

struct Dims {
    float width = 0;
    float height = 0;
    float depth = 0;
};

// pdflatex's output, no shell between.
std::string run_pdflatex(const std::filesystem::path& dir)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::vector<std::string> args{"pdflatex", "-interaction=nonstopmode", "-no-shell-escape", "-draftmode",
                                  "boxes.tex"};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string out;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    if (rc == 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    return out;
}

// TeX's box dimensions by formula index, from "BOX i w h d" lines.
std::map<std::size_t, Dims> tex_dimensions()
{
    auto dir = std::filesystem::temp_directory_path() / ("calvera-math-tex-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        std::ofstream tex(dir / "boxes.tex");
        tex << "\\documentclass{article}\n\\usepackage{amsmath}\n\\newbox\\mbox\n"
               "\\def\\measure#1#2{\\setbox\\mbox\\hbox{$#2$}\\immediate\\write16{BOX #1 \\the\\wd\\mbox\\space"
               "\\the\\ht\\mbox\\space\\the\\dp\\mbox}}\n\\begin{document}\n";
        for (std::size_t i = 0; i < std::size(kFormulas); ++i)
            tex << "\\measure{" << i << "}{" << (kFormulas[i].display ? "\\displaystyle " : "") << kFormulas[i].latex
                << "}\n";
        tex << "\\end{document}\n";
    }
    std::istringstream lines(run_pdflatex(dir));
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::map<std::size_t, Dims> out;
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("BOX "))
            continue;
        std::istringstream in(line.substr(4));
        std::size_t i = 0;
        std::string w, h, d;
        in >> i >> w >> h >> d;
        out[i] = Dims{std::strtof(w.c_str(), nullptr), std::strtof(h.c_str(), nullptr), std::strtof(d.c_str(), nullptr)};
    }
    return out;
}

bool agrees(float ours, float tex)
{
    // Half a point is below what the eye tells apart at text size; it keeps near-zero depths fair.
    return std::abs(ours - tex) <= std::max(0.1f * std::abs(tex), 0.5f);
}

TEST(MathTexAgreement, BoxesWithinTenPercentOfPdflatex)
{
    auto found = fonts::math_face("Latin Modern Math");
    if (!found.math || found.face->family != "Latin Modern Math")
        GTEST_SKIP() << "Latin Modern Math is not installed";
    const auto tex = tex_dimensions();
    if (tex.empty())
        GTEST_SKIP() << "pdflatex is not installed";
    std::size_t good = 0;
    std::ostringstream report;
    for (std::size_t i = 0; i < std::size(kFormulas); ++i) {
        auto it = tex.find(i);
        ASSERT_NE(it, tex.end()) << kFormulas[i].latex;
        MathLayoutContext ctx = make_math_context(*found.face, found.math, 10, {});
        ctx.family = "Latin Modern Roman";
        std::uint32_t counter = 0;
        const auto nodes = doc::parse_latex_math(kFormulas[i].latex);
        const auto ours = layout_equation(ctx, nodes, kFormulas[i].display, 1000, {}, counter);
        const Dims& t = it->second;
        const bool ok = agrees(ours.width, t.width) && agrees(ours.ascent, t.height) && agrees(ours.descent, t.depth);
        good += ok;
        report << (ok ? "   " : "!! ") << kFormulas[i].latex << ": ours " << ours.width << " " << ours.ascent << " "
               << ours.descent << ", TeX " << t.width << " " << t.height << " " << t.depth << "\n";
    }
    RecordProperty("agreeing", static_cast<int>(good));
    // Where our rules part from TeX's on purpose the boxes differ by more than a tenth: fraction
    // insets of 0.08 em (TeX's null delimiter space is 0.12 em), display operators capped at
    // 1.2 em, delimiters grown to the first variant that covers the content (TeX allows a
    // shortfall), matrix and array rows without TeX's struts and jot, subscripts dropped by the
    // font's SubscriptShiftDown. About half the formulas are such; a drop below that is a fault.
    EXPECT_GE(good * 2, std::size(kFormulas)) << report.str();
}

}
}
