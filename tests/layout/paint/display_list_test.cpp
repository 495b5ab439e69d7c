#include "layout/paint/display_list.h"

#include "base/env.h"
#include "doc/section.h"
#include "fonts/resolve.h"
#include "layout/para/bidi_levels.h"
#include "layout/para/para_build.h"
#include "layout/para/shape.h"
#include "layout/para/visual_order.h"
#include "paint_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace calvera::layout::paint {
namespace {

using fixture::document_with;
using fixture::items_of;
using fixture::plain_style;
using fixture::synthetic_para;

LineRun line_run(std::shared_ptr<ParaLayout> para, doc::BlockPath path, Point origin, std::uint64_t first = 0,
                 std::uint64_t end = 1)
{
    LineRun run;
    run.path = std::move(path);
    run.para = std::move(para);
    run.first_line = first;
    run.end_line = end;
    run.origin = origin;
    return run;
}

LayoutPage letter_page(std::uint32_t number)
{
    LayoutPage page;
    page.width = 612;
    page.height = 792;
    page.body_rect = {72, 72, 468, 648};
    page.number = number;
    return page;
}

TEST(DisplayList, EmptyPageGivesAnEmptyList)
{
    doc::Document doc;
    EXPECT_TRUE(page_overlay_items(doc, letter_page(1), {}).empty());
}

TEST(DisplayList, RuleWidthsAndDashes)
{
    struct Case {
        doc::BorderStyle style;
        float width;
        float drawn;
        Dash dash;
    };
    const Case cases[] = {
        {doc::BorderStyle::Thick, 0.1F, 1.5F, Dash::Solid},
        {doc::BorderStyle::Dotted, 0.1F, 0.25F, Dash::Dotted},
        {doc::BorderStyle::Single, 2, 2, Dash::Solid},
        {doc::BorderStyle::Single, std::numeric_limits<float>::quiet_NaN(), 0.25F, Dash::Solid},
        {doc::BorderStyle::DotDash, 1, 1, Dash::Dashed},
    };
    doc::Document doc;
    for (const Case& c : cases) {
        Rule rule;
        rule.border.style = c.style;
        rule.border.width = c.width;
        rule.from = {72, 100};
        rule.to = {540, 100};
        DrawList out;
        convert_page_item(doc, PageItem(rule), {}, {}, out, 1);
        ASSERT_EQ(out.size(), 1u);
        const Line* line = out[0].get_if<Line>();
        ASSERT_NE(line, nullptr);
        EXPECT_FLOAT_EQ(line->width, c.drawn);
        EXPECT_EQ(line->dash, c.dash);
        EXPECT_EQ(line->color, (doc::Rgb{0, 0, 0}));
        EXPECT_FALSE(line->background.has_value());
    }
}

TEST(DisplayList, ListsInOrderWithTheirDimming)
{
    doc::Document doc = document_with(doc::paragraph_from_text("ab", {}));
    LayoutPage page = letter_page(1);
    page.body.push_back(PageItem(Fill{{72, 72, 10, 10}, {1, 1, 1}}));
    page.header.push_back(PageItem(Fill{{72, 20, 10, 10}, {2, 2, 2}}));
    page.footer.push_back(PageItem(Fill{{72, 760, 10, 10}, {3, 3, 3}}));
    PageDrawOptions options;
    options.dim_body = true;
    DrawList out = page_overlay_items(doc, page, options);
    auto rects = items_of<Rect>(out);
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_EQ(rects[0]->color, (doc::Rgb{2, 2, 2}));
    EXPECT_EQ(rects[0]->opacity, 1);
    EXPECT_EQ(rects[1]->color, (doc::Rgb{3, 3, 3}));
    EXPECT_EQ(rects[2]->color, (doc::Rgb{1, 1, 1}));
    EXPECT_FLOAT_EQ(rects[2]->opacity, 0.45F);
    EXPECT_EQ(rects[2]->flags, 0);
}

TEST(DisplayList, ChangeBarsSitOutsideTheText)
{
    std::vector<doc::Revision> revs(1);
    revs[0].author = "Ann";
    doc::Document doc = document_with(doc::paragraph_from_text("ab cd", {}), revs);
    RunStyle ins = plain_style();
    ins.ins = 0;
    auto para = synthetic_para("ab cd", {{3, plain_style()}, {2, ins}}, {{3}, {5, LineEnd::ParagraphEnd}});
    LayoutPage page = letter_page(3);
    page.body.push_back(PageItem(line_run(para, {0}, {72, 200}, 0, 2)));

    DrawList out = page_overlay_items(doc, page, {});
    auto bars = items_of<Line>(out);
    bars.erase(std::remove_if(bars.begin(), bars.end(), [](const Line* l) { return l->x0 != l->x1; }), bars.end());
    ASSERT_EQ(bars.size(), 1u);  // only the second line holds tracked text
    EXPECT_FLOAT_EQ(bars[0]->x0, 72 - 9);
    EXPECT_FLOAT_EQ(bars[0]->y0, 200 + fixture::kLineHeight);
    EXPECT_FLOAT_EQ(bars[0]->y1, 200 + 2 * fixture::kLineHeight);
    EXPECT_FLOAT_EQ(bars[0]->width, 0.75F);
    EXPECT_EQ(bars[0]->dash, Dash::Solid);
    EXPECT_EQ(bars[0]->color, (doc::Rgb{0x50, 0x50, 0x50}));

    struct Case {
        bool mirror;
        std::uint32_t number;
        ChangeBarPosition position;
        std::optional<float> x;
    };
    const Case cases[] = {
        {true, 3, ChangeBarPosition::Outside, 72 + 468 + 9},
        {true, 4, ChangeBarPosition::Outside, 72 - 9},
        {false, 3, ChangeBarPosition::Right, 72 + 468 + 9},
        {false, 3, ChangeBarPosition::Left, 72 - 9},
        {false, 3, ChangeBarPosition::None, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.mirror << " " << c.number << " " << int(c.position));
        doc.settings.make_mut().mirrorMargins = c.mirror;
        page.number = c.number;
        PageDrawOptions options;
        options.markup.changedLines = c.position;
        DrawList drawn = page_overlay_items(doc, page, options);
        std::vector<float> xs;
        for (const Line* l : items_of<Line>(drawn))
            if (l->x0 == l->x1)
                xs.push_back(l->x0);
        if (c.x) {
            ASSERT_EQ(xs.size(), 1u);
            EXPECT_FLOAT_EQ(xs[0], *c.x);
        } else {
            EXPECT_TRUE(xs.empty());
        }
    }
    PageDrawOptions off;
    off.show_markup = false;
    DrawList plain = page_overlay_items(doc, page, off);
    EXPECT_TRUE(items_of<Line>(plain).empty());
}

TEST(DisplayList, ParagraphsOfAClippedCellAreClipped)
{
    doc::Document doc;
    auto para = synthetic_para("ab", {{2, plain_style()}});
    CellBox outer;
    outer.path = {0};
    outer.rect = {72, 72, 100, 20};
    outer.overflows = true;
    CellBox inner = outer;
    inner.path = {0, 0, 0, 2};
    inner.rect = {80, 72, 50, 20};
    LayoutPage page = letter_page(1);
    page.body.push_back(PageItem(outer));
    page.body.push_back(PageItem(inner));
    page.body.push_back(PageItem(line_run(para, {0, 0, 0, 2, 1, 1, 0}, {80, 72})));
    page.body.push_back(PageItem(line_run(para, {1}, {72, 100})));
    DrawList out = page_overlay_items(doc, page, {});
    ASSERT_EQ(out.size(), 2u);
    const Clip* clip = out[0].get_if<Clip>();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->clip, outer.rect);  // the first matching cell, in collection order
    EXPECT_EQ(clip->children.size(), 1u);
    EXPECT_NE(out[1].get_if<Glyphs>(), nullptr);

    EXPECT_FALSE(clipped_cell_of_item(PageItem(Fill{})).has_value());
    EXPECT_EQ(clipped_cell_of_item(PageItem(outer))->path, (doc::BlockPath{0, 0, 0}));
}

TEST(DisplayList, ObjectsArePlaceholdersWrappedByTheirTurn)
{
    doc::Document doc;
    ShapeBox shape;
    shape.rect = {100, 100, 40, 20};
    shape.transform = {90, false, false};
    GraphicBox chart;
    chart.rect = {100, 200, 40, 20};
    Group group;
    group.rect = {0, 0, 300, 300};
    group.children = {PageItem(chart)};
    DrawList out;
    convert_page_item(doc, PageItem(shape), {}, {}, out, 1);
    convert_page_item(doc, PageItem(group), {}, {}, out, 1);
    ASSERT_EQ(out.size(), 2u);
    const Transform* turned = out[0].get_if<Transform>();
    ASSERT_NE(turned, nullptr);
    EXPECT_EQ(turned->centre, (Point{120, 110}));
    ASSERT_EQ(turned->children.size(), 1u);
    const Rect* box = turned->children[0].get_if<Rect>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->flags, kRectPlaceholder);
    EXPECT_EQ(box->w, 40);
    const Clip* clip = out[1].get_if<Clip>();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->children.size(), 1u);
}

TEST(RotationHelpers, WrapAndCombine)
{
    DrawList out;
    wrap_rotation({360, false, false}, {0, 0, 10, 10}, {DrawItem(Rect{})}, out);
    EXPECT_NE(out.at(0).get_if<Rect>(), nullptr);
    wrap_rotation({0, true, false}, {0, 0, 10, 10}, {DrawItem(Rect{})}, out);
    EXPECT_NE(out.at(1).get_if<Transform>(), nullptr);

    // A fill that does not turn with its shape, turned a quarter, is seen at 270 degrees.
    CombinedRotation fixed = combine_rotation({}, {90, false, false}, 0, false);
    EXPECT_FLOAT_EQ(fixed.rotation.deg, 90);
    EXPECT_NEAR(fixed.fill_angle, 270, 1e-3);
    EXPECT_FLOAT_EQ(combine_rotation({}, {90, false, false}, 0, true).fill_angle, 0);
    // Under one flip of the parent the child turns the other way.
    CombinedRotation flipped = combine_rotation({30, true, false}, {10, false, true}, 0, true);
    EXPECT_FLOAT_EQ(flipped.rotation.deg, 20);
    EXPECT_TRUE(flipped.rotation.flip_h);
    EXPECT_TRUE(flipped.rotation.flip_v);
}

// --- The golden dump of a small two-page document ---------------------------------------------

constexpr std::string_view kLatin = "Source Serif 4";  // built in
constexpr std::string_view kArabic = "Noto Naskh Arabic";

struct Piece {
    std::string text;
    RunStyle style;
};

RunStyle golden_style(const std::function<void(RunStyle&)>& edit = {})
{
    RunStyle style;
    style.font = std::string(kLatin);
    style.fontCs = std::string(kArabic);
    style.size = 11;
    style.sizeCs = 12;
    if (edit)
        edit(style);
    return style;
}

// Shapes the pieces and cuts lines at the given offsets: what the paragraph layout would give,
// assembled by hand with the shaping of the layout module. Tabs run to `tab_x`; right-to-left
// paragraphs are set flush right in a 468-point line.
std::shared_ptr<ParaLayout> shaped_para(const std::vector<Piece>& pieces, bool rtl, std::vector<fixture::LineSpec> lines,
                                        float tab_x = 0, std::uint8_t leader = 0)
{
    std::string text;
    for (const Piece& p : pieces)
        text += p.text;
    ParaBuild build;
    build.para.levels = bidi_levels(text, rtl);
    std::size_t at = 0;
    for (const Piece& p : pieces) {
        auto style = std::make_shared<const RunStyle>(p.style);
        std::size_t start = 0;
        for (std::size_t i = 0; i <= p.text.size(); ++i) {
            bool special = i < p.text.size() && (p.text[i] == '\t' || p.text[i] == '\f');
            if (i < p.text.size() && !special)
                continue;
            shape_text_piece(build, std::string_view(p.text).substr(start, i - start), at + start, style,
                             TextSource::Paragraph);
            if (special) {
                Cluster c;
                c.kind = p.text[i] == '\t' ? ClusterKind::Tab : ClusterKind::PageBreak;
                c.start = static_cast<std::uint32_t>(at + i);
                c.end = c.start + 1;
                c.run = run_metrics_index(build, style, nullptr, false);
                build.para.clusters.push_back(c);
            }
            start = i + 1;
        }
        at += p.text.size();
    }
    auto para = std::make_shared<ParaLayout>(std::move(build.para));
    para->text_len = text.size();
    std::size_t cluster = 0;
    float top = 0;
    for (const fixture::LineSpec& spec : lines) {
        LayoutLine line;
        line.first_cluster = cluster;
        line.start = cluster < para->clusters.size() ? para->clusters[cluster].start : text.size();
        line.rtl = rtl;
        line.end_x = 468;
        float ascent = 0;
        float descent = 0;
        float x = 0;
        while (cluster < para->clusters.size() && para->clusters[cluster].start < spec.end) {
            Cluster& c = para->clusters[cluster];
            if (c.kind == ClusterKind::Tab) {
                c.advance = std::max(0.0F, tab_x - x);
                if (leader)
                    line.leaders.push_back({cluster, leader});
            }
            const RunMetrics& m = para->run_metrics[c.run];
            ascent = std::max(ascent, m.ascent);
            descent = std::max(descent, m.descent);
            line.positions.push_back(x);
            x += c.advance;
            ++cluster;
        }
        line.positions.push_back(x);
        line.end_cluster = cluster;
        line.end = spec.end;
        if (rtl) {
            std::vector<std::uint8_t> levels;
            for (std::size_t c = line.first_cluster; c < line.end_cluster; ++c)
                levels.push_back(para->levels.empty() ? 0 : para->levels[para->clusters[c].start]);
            line.visual.resize(levels.size());
            float vx = line.end_x - x;
            for (std::size_t k : visual_order(levels)) {
                float w = para->clusters[line.first_cluster + k].advance;
                line.visual[k] = {vx, w, levels[k]};
                vx += w;
            }
            line.positions.clear();
        }
        if (ascent == 0 && !para->run_metrics.empty()) {
            ascent = para->run_metrics[0].ascent;
            descent = para->run_metrics[0].descent;
        }
        line.top = top;
        line.baseline = top + ascent;
        line.height = ascent + descent;
        line.end_kind = spec.end_kind;
        top += line.height;
        para->lines.push_back(std::move(line));
    }
    para->height = top;
    return para;
}

struct GoldenPages {
    doc::Document doc;
    std::vector<LayoutPage> pages;
};

// Page one: a contents line with a dot leader, a paragraph with an underlined word, a tracked
// insertion and a tracked deletion, and a paragraph that ends in a page break. Page two: the rest of
// that paragraph, which ends its section, then an Arabic paragraph.
GoldenPages golden_pages()
{
    GoldenPages g;
    g.doc.revisions = base::Cow<std::vector<doc::Revision>>(std::vector<doc::Revision>{
        {doc::RevisionKind::Insert, "Ann", "2026-01-02T03:04:05Z", {}},
        {doc::RevisionKind::Delete, "Bob", "2026-01-02T03:04:05Z", {}},
    });
    std::vector<Piece> contents = {{"Summary\t3", golden_style()}};
    std::vector<Piece> tracked = {
        {"An ", golden_style()},
        {"underlined", golden_style([](RunStyle& s) { s.underline = doc::UnderlineKind::Single; })},
        {" word, ", golden_style()},
        {"added", golden_style([](RunStyle& s) { s.ins = 0; })},
        {" and ", golden_style()},
        {"removed", golden_style([](RunStyle& s) { s.del = 1; })},
        {" text.", golden_style()},
    };
    std::vector<Piece> breaking = {{"Part one ends\f", golden_style()}};
    std::vector<Piece> arabic = {{"\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85",
                                  golden_style([](RunStyle& s) { s.rtl = true; s.cs = true; })}};
    auto text_of = [](const std::vector<Piece>& pieces) {
        std::string t;
        for (const Piece& p : pieces)
            t += p.text;
        return t;
    };
    for (const auto* pieces : {&contents, &tracked, &breaking, &arabic})
        g.doc.body.push_back(doc::share_block(doc::Block(doc::paragraph_from_text(text_of(*pieces), {}))));
    auto& third = std::get<doc::Paragraph>(g.doc.body[2].make_mut().value);
    third.edit().section() = doc::SectionProps{};
    g.doc.lastSection.start = doc::SectionStart::NextPage;

    auto p0 = shaped_para(contents, false, {{text_of(contents).size(), LineEnd::ParagraphEnd}}, 300, 1);
    std::string t1 = text_of(tracked);
    auto p1 = shaped_para(tracked, false, {{t1.find("and"), LineEnd::Wrapped}, {t1.size(), LineEnd::ParagraphEnd}});
    std::string t2 = text_of(breaking);
    auto p2 = shaped_para(breaking, false, {{t2.size(), LineEnd::PageBreak}, {t2.size(), LineEnd::ParagraphEnd}});
    auto p3 = shaped_para(arabic, true, {{text_of(arabic).size(), LineEnd::ParagraphEnd}});

    LayoutPage one = letter_page(1);
    one.body.push_back(PageItem(line_run(p0, {0}, {72, 72})));
    one.body.push_back(PageItem(line_run(p1, {1}, {72, 100}, 0, 2)));
    one.body.push_back(PageItem(line_run(p2, {2}, {72, 140}, 0, 1)));
    LayoutPage two = letter_page(2);
    two.body.push_back(PageItem(line_run(p2, {2}, {72, 72}, 1, 2)));
    two.body.push_back(PageItem(line_run(p3, {3}, {72, 100})));
    g.pages = {std::move(one), std::move(two)};
    return g;
}

PageDrawOptions golden_options()
{
    PageDrawOptions options;
    options.marks = {true, true, true, false};
    return options;
}

std::string golden_dump(const GoldenPages& g)
{
    std::string out;
    for (std::size_t i = 0; i < g.pages.size(); ++i) {
        out += "page " + std::to_string(i + 1) + "\n";
        out += debug_dump(page_overlay_items(g.doc, g.pages[i], golden_options()));
    }
    return out;
}

TEST(DisplayList, GoldenDumpOfTwoPages)
{
    if (!fonts::family_installed(kArabic))
        GTEST_SKIP() << kArabic << " is not installed (scripts/setup installs it)";
    GoldenPages g = golden_pages();
    std::string dump = golden_dump(g);
    std::string path = std::string(CALVERA_SOURCE_DIR) + "/tests/layout/paint/golden/two_pages.txt";
    if (base::env::is_set("CALVERA_UPDATE_GOLDEN")) {
        std::ofstream(path, std::ios::binary) << dump;
        GTEST_SKIP() << "wrote " << path;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << "missing " << path << "; run with CALVERA_UPDATE_GOLDEN=1 to write it";
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(dump, expected.str());
}

TEST(DisplayList, PaintingIsAPureFunctionOfLayoutAndOptions)
{
    GoldenPages g = golden_pages();
    PageDrawOptions options = golden_options();
    options.proofing_marks = true;
    for (const LayoutPage& page : g.pages) {
        DrawList first = page_overlay_items(g.doc, page, options);
        DrawList second = page_overlay_items(g.doc, page, options);
        EXPECT_FALSE(first.empty());
        EXPECT_EQ(first, second);
    }
    // Markup off drops the deletion and the change bars, and nothing else of the first page.
    PageDrawOptions off = golden_options();
    off.show_markup = false;
    std::string plain = debug_dump(page_overlay_items(g.doc, g.pages[0], off));
    EXPECT_EQ(plain.find("removed"), std::string::npos);
    EXPECT_NE(plain.find("added"), std::string::npos);
}

}
}
