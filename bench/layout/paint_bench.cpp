// Painting laid-out pages into their draw lists. The figure that matters: all pages of a
// 245-page document painted in well under 30 ms.

#include "doc/block.h"
#include "doc/paragraph.h"
#include "layout/doc_layout.h"
#include "layout/para/para_build.h"
#include "layout/para/shape.h"
#include "layout/paint/display_list.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace calvera;
using namespace calvera::layout;

// Measures the painter alone, over pages put together by hand instead of by the layout engine.
// sample() shapes one paragraph, breaks it into lines and places that same layout five times on
// each of 245 pages. The result is built on the first call and shared by the three benchmarks,
// which differ only in the draw options they pass to paint_all_pages(). That function asks for one
// draw list per page and counts what the lists hold.
constexpr std::size_t kPages = 245;
constexpr std::size_t kParagraphsPerPage = 5;
constexpr float kWidth = 468;

// Ends in a space, because the pieces of the sample paragraph are joined with nothing between
// them.
constexpr std::string_view kWords =
    "The quick brown fox jumps over the lazy dog while the committee reviews the annual report, "
    "and every tracked change made by the editors is shown in its author's colour before the "
    "document goes out to the printers for the final proof of the second edition. ";

RunStyleRef style(const std::function<void(RunStyle&)>& edit = {})
{
    RunStyle s;
    s.font = "Source Serif 4";
    s.size = 11;
    // The default argument is an empty function, and calling one throws, hence the test.
    if (edit)
        edit(s);
    return std::make_shared<const RunStyle>(s);
}

// One paragraph of three sentences with an underlined, an inserted and a deleted stretch, broken
// greedily into lines at spaces.
std::shared_ptr<ParaLayout> sample_paragraph(std::string& text)
{
    // text is both output and running offset: it must come in empty for the clusters to count from
    // zero, and it leaves holding the whole paragraph, from which sample() makes the document's
    // paragraphs.
    ParaBuild build;
    std::string plain(kWords);
    struct Piece {
        std::string text;
        RunStyleRef style;
    };
    std::vector<Piece> pieces = {
        {plain, style()},
        {"an underlined phrase ", style([](RunStyle& s) { s.underline = doc::UnderlineKind::Single; })},
        {"inserted words ", style([](RunStyle& s) { s.ins = 0; })},
        {"deleted words ", style([](RunStyle& s) { s.del = 1; })},
        {plain, style()},
    };
    for (const Piece& p : pieces) {
        // text.size() is read before the piece is appended, so it is the offset at which this
        // piece starts in the paragraph.
        shape_text_piece(build, p.text, text.size(), p.style, TextSource::Paragraph);
        text += p.text;
    }
    auto para = std::make_shared<ParaLayout>(std::move(build.para));
    para->text_len = text.size();
    float top = 0;
    std::size_t c = 0;
    while (c < para->clusters.size()) {
        LayoutLine line;
        line.first_cluster = c;
        line.start = para->clusters[c].start;
        line.end_x = kWidth;
        float x = 0;
        // last_space is the cluster after the latest space on this line; while it still equals c,
        // the line has no space to break at.
        std::size_t last_space = c;
        std::size_t end = c;
        while (end < para->clusters.size() && x + para->clusters[end].advance <= kWidth) {
            if (para->clusters[end].kind == ClusterKind::Space)
                last_space = end + 1;
            x += para->clusters[end].advance;
            ++end;
        }
        // If text remains, the line is cut back to just after its last space, so the space stays
        // on this line and the next begins with a word. Without a space the line breaks where the
        // width ran out, and the last line of the paragraph is not cut back at all.
        if (end < para->clusters.size() && last_space > c)
            end = last_space;
        x = 0;
        for (std::size_t k = c; k < end; ++k) {
            line.positions.push_back(x);
            x += para->clusters[k].advance;
        }
        // One position more than there are clusters: the left edge of each and then the right edge
        // of the last. Advances of 5 and 3 give 0, 5, 8.
        line.positions.push_back(x);
        line.end_cluster = end;
        // end_cluster is exclusive, so the text end comes from the cluster before it.
        line.end = para->clusters[end - 1].end;
        line.top = top;
        line.baseline = top + 10;
        line.height = 13.5F;
        line.end_kind = end == para->clusters.size() ? LineEnd::ParagraphEnd : LineEnd::Wrapped;
        // Lines are stacked without gaps, with tops at 0, 13.5, 27 and so on; the final value
        // becomes the paragraph's height.
        top += line.height;
        para->lines.push_back(std::move(line));
        c = end;
    }
    para->height = top;
    return para;
}

struct Sample {
    doc::Document doc;
    std::vector<LayoutPage> pages;
};

Sample& sample()
{
    static Sample s = [] {
        Sample out;
        out.doc.revisions = base::Cow<std::vector<doc::Revision>>(std::vector<doc::Revision>{
            {doc::RevisionKind::Insert, "Ann", "", {}}, {doc::RevisionKind::Delete, "Bob", "", {}}});
        std::string text;
        auto para = sample_paragraph(text);
        // 245 * 5 = 1225 blocks with the same text as the painted layout, one for each path that
        // the page loop below hands out.
        for (std::size_t i = 0; i < kPages * kParagraphsPerPage; ++i)
            out.doc.body.push_back(doc::share_block(doc::Block(doc::paragraph_from_text(text, {}))));
        for (std::size_t p = 0; p < kPages; ++p) {
            LayoutPage page;
            page.width = 612;
            page.height = 792;
            // A 612 by 792 page with margins of 72 on all sides leaves 468 by 648, and 468 is the
            // kWidth the lines were broken to.
            page.body_rect = {72, 72, kWidth, 648};
            page.number = static_cast<std::uint32_t>(p + 1);
            float y = 72;
            for (std::size_t k = 0; k < kParagraphsPerPage; ++k) {
                LineRun run;
                // Body index of the paragraph: the second one (k = 1) on the third page (p = 2) is
                // 2 * 5 + 1 = 11.
                run.path = {static_cast<std::uint32_t>(p * kParagraphsPerPage + k)};
                // The layout is shared and not copied, so all 1225 runs point to the same lines;
                // only path and origin differ.
                run.para = para;
                run.end_line = para->lines.size();
                run.origin = {72, y};
                y += para->height + 6;
                page.body.push_back(PageItem(std::move(run)));
            }
            out.pages.push_back(std::move(page));
        }
        return out;
    }();
    return s;
}

void paint_all_pages(benchmark::State& state, paint::PageDrawOptions options)
{
    // Fetched before the loop, so building the sample on first use is not timed.
    Sample& s = sample();
    std::size_t items = 0;
    std::size_t glyphs = 0;
    for (auto _ : state) {
        items = 0;
        glyphs = 0;
        for (const LayoutPage& page : s.pages) {
            paint::DrawList list = paint::page_overlay_items(s.doc, page, options);
            items += list.size();
            // Only glyph items are counted here. This walk over the list runs inside the timed
            // loop, so its cost is part of the figure.
            for (const paint::DrawItem& item : list)
                if (const auto* run = item.get_if<paint::Glyphs>())
                    glyphs += run->glyphs.size();
            benchmark::DoNotOptimize(list.data());
        }
    }
    state.counters["pages"] = static_cast<double>(s.pages.size());
    state.counters["items"] = static_cast<double>(items);
    state.counters["glyphs"] = static_cast<double>(glyphs);
}

void BM_PaintPages(benchmark::State& state) { paint_all_pages(state, {}); }

void BM_PaintPagesWithMarks(benchmark::State& state)
{
    paint::PageDrawOptions options;
    options.show_all_marks = true;
    paint_all_pages(state, options);
}

// The two colouring passes over every finished list: each run's characters are classified and
// the runs matched against (here no) analysed paragraphs.
void BM_PaintPagesWithColourPasses(benchmark::State& state)
{
    paint::PageDrawOptions options;
    options.reading_colours = paint::ReadingColours{paint::ReadingColours::Automatic{}, std::nullopt};
    options.role_colours = paint::RoleColouring{};
    paint_all_pages(state, options);
}

}

BENCHMARK(BM_PaintPages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintPagesWithMarks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintPagesWithColourPasses)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
