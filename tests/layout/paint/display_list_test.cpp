#include "layout/paint/display_list.h"

#include "base/env.h"
#include "doc/construct.h"
#include "doc/paragraph.h"
#include "doc/section.h"
#include "fonts/resolve.h"
#include "layout/page_driver.h"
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

TEST(ObjectPreview, TheObjectAloneAsThePageDrawsIt)
{
    const doc::Document doc;
    const layout::Rect frame{100, 100, 40, 20};
    doc::InlineObject::Shape shape;
    shape.w = 40;
    shape.h = 20;
    shape.placement.rot = 90;
    ShapeBox box;
    box.rect = frame;
    box.transform = {90, false, false};
    DrawList page;
    convert_page_item(doc, PageItem(box), {}, {}, page, 1);
    PageDrawOptions dimmed;
    dimmed.dim_body = true;
    dimmed.dim_header_footer = true;
    EXPECT_EQ(paint_object_preview({}, doc, {}, doc::InlineObject{shape}, frame, false, 0, dimmed), page);

    // What the caller already holds stays in front.
    DrawList held;
    held.emplace_back(Rect{});
    EXPECT_EQ(paint_object_preview(std::move(held), doc, {}, doc::InlineObject{shape}, frame, false, 0, {}).size(), 2u);

    doc::InlineObject::Image image;
    image.alt = "A lighthouse";
    DrawList picture = paint_object_preview({}, doc, {}, doc::InlineObject{image}, frame, false, 0, {});
    ASSERT_EQ(items_of<Rect>(picture).size(), 1u);
    EXPECT_EQ(items_of<Rect>(picture)[0]->alt, base::OptStr("A lighthouse"));

    // Members are scaled from the group's child space into its frame; a hidden member is left out,
    // and a canvas with a fill draws its background first.
    doc::InlineObject::Shape member;
    member.w = 20;
    member.h = 10;
    doc::InlineObject::Shape hidden = member;
    hidden.placement.hidden = true;
    doc::InlineObject::Group group;
    group.ch_w = 100;
    group.ch_h = 50;
    group.children = {{10, 10, doc::InlineObject{member}}, {50, 0, doc::InlineObject{hidden}}};
    group.canvas = doc::CanvasStyle{doc::Rgb{1, 2, 3}, std::nullopt, 0};
    DrawList drawn = paint_object_preview({}, doc, {}, doc::InlineObject{group}, {0, 0, 200, 100}, false, 0, {});
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].get_if<Rect>()->w, 200);
    const Clip* clip = drawn[1].get_if<Clip>();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->clip, (layout::Rect{0, 0, 200, 100}));
    ASSERT_EQ(clip->children.size(), 1u);
    const Rect* inner = clip->children[0].get_if<Rect>();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ((layout::Rect{inner->x, inner->y, inner->w, inner->h}), (layout::Rect{20, 20, 40, 20}));
}

TEST(ObjectPreview, TheObjectsTextListByList)
{
    const std::vector<PageItem> lines = fixture::box_lines();
    PageItem other = lines[1];
    other.get_if<LineRun>()->story = doc::StoryRef::part(8);
    const auto page_of = [](std::vector<PageItem> header, std::vector<PageItem> body) {
        LayoutPage page;
        page.header = std::move(header);
        page.body = std::move(body);
        return page;
    };
    struct Case {
        const char* what;
        const char* preset;
        bool has_text;
        LayoutPage text;
        std::vector<std::string> plain;  // the texts of the visible runs, in order
        std::size_t bent;                // outlines drawn by WordArt
    };
    const Case cases[] = {
        {"no text", "textPlain", false, page_of({}, lines), {}, 0},
        {"plain text over two lists", "textPlain", true, page_of({lines[0]}, {lines[1]}), {"AB ", "CD"}, 0},
        {"a warped box", "textArchUp", true, page_of({}, {fixture::frame_item(), lines[0], lines[1]}), {}, 2},
        {"a warped box in another list", "textArchUp", true, page_of({lines[0]}, {fixture::frame_item(), lines[1]}),
         {"AB "}, 1},
        {"another object's line", "textPlain", true, page_of({}, {lines[0], other}), {"AB "}, 0},
    };
    const layout::Rect frame{100, 100, 200, 100};
    PageDrawOptions dimmed;
    dimmed.dim_body = true;
    dimmed.dim_header_footer = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const doc::Document doc = fixture::wordart_document(c.preset);
        const doc::InlineObject& shape = *doc::object_at(*doc::paragraph_at(doc, doc::StoryRef::body(), {0}), 0);
        const DrawList out = paint_object_preview({}, doc, c.text, shape, frame, c.has_text, 7, dimmed);
        ASSERT_FALSE(out.empty());
        ASSERT_NE(out[0].get_if<Rect>(), nullptr);
        EXPECT_EQ(out[0].get_if<Rect>()->flags, kRectPlaceholder);
        std::vector<std::string> plain;
        for (const Glyphs* run : items_of<Glyphs>(out)) {
            if (run->opacity > 0) {
                EXPECT_EQ(run->opacity, 1);  // the page's dimming does not reach the preview
                plain.push_back(run->text);
            }
        }
        EXPECT_EQ(plain, c.plain);
        EXPECT_EQ(items_of<TextPath>(out).size(), c.bent);
    }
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

doc::CharProps golden_props(const std::function<void(doc::CharProps&)>& edit = {})
{
    doc::CharProps props;
    props.font = doc::OptStr(kLatin);
    props.fontCs = doc::OptStr(kArabic);
    props.size = 11;
    props.sizeCs = 12;
    if (edit)
        edit(props);
    return props;
}

struct Piece {
    std::string text;
    doc::CharProps props;
};

doc::Paragraph paragraph_of(const std::vector<Piece>& pieces, const std::function<void(doc::ParaProps&)>& edit = {})
{
    doc::Paragraph paragraph = doc::paragraph_from_text(pieces.front().text, pieces.front().props);
    for (std::size_t i = 1; i < pieces.size(); ++i)
        EXPECT_TRUE(doc::insert_text_in_paragraph(paragraph, paragraph.text().size(), pieces[i].text, pieces[i].props));
    auto e = paragraph.edit();
    e.mark() = golden_props();
    if (edit)
        edit(e.props());
    return paragraph;
}

struct GoldenLayout {
    doc::Document doc;
    DocLayout layout;
};

// Page one: a contents line with a dot leader, a paragraph with an underlined word, a tracked
// insertion and a tracked deletion, and a paragraph that ends in a page break and its section.
// Page two: an Arabic paragraph. Laid out by the document layout with markup shown.
GoldenLayout golden_layout()
{
    GoldenLayout g;
    g.doc = doc::new_document();
    g.doc.body.clear();
    g.doc.revisions = base::Cow<std::vector<doc::Revision>>(std::vector<doc::Revision>{
        {doc::RevisionKind::Insert, "Ann", "2026-01-02T03:04:05Z", {}},
        {doc::RevisionKind::Delete, "Bob", "2026-01-02T03:04:05Z", {}},
    });
    const auto add = [&](doc::Paragraph paragraph) {
        g.doc.body.push_back(doc::share_block(doc::Block(std::move(paragraph))));
    };
    add(paragraph_of({{"Summary\t3", golden_props()}}, [](doc::ParaProps& p) {
        p.tabs = std::vector<doc::TabStop>{{300, doc::TabAlign::Left, doc::TabLeader::Dot}};
    }));
    add(paragraph_of({
        {"An ", golden_props()},
        {"underlined", golden_props([](doc::CharProps& c) { c.underline = doc::UnderlineKind::Single; })},
        {" word, ", golden_props()},
        {"added", golden_props([](doc::CharProps& c) { c.ins = 0; })},
        {" and ", golden_props()},
        {"removed", golden_props([](doc::CharProps& c) { c.del = 1; })},
        {" text.", golden_props()},
    }));
    doc::Paragraph breaking = paragraph_of({{"Part one ends\f", golden_props()}});
    breaking.edit().section() = doc::SectionProps{};
    add(std::move(breaking));
    add(paragraph_of({{"\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85",
                       golden_props([](doc::CharProps& c) { c.rtl = true; c.cs = true; })}},
                     [](doc::ParaProps& p) { p.bidi = true; }));
    g.doc.lastSection.start = doc::SectionStart::NextPage;

    LayoutOptions options = print_layout_options(NumeralMode::Arabic);
    options.final_view = 0;
    LayoutContext context;
    layout_document(g.layout, g.doc, context, options);
    return g;
}

PageDrawOptions golden_options()
{
    PageDrawOptions options;
    options.marks = {true, true, true, false};
    return options;
}

std::string golden_dump(const GoldenLayout& g)
{
    std::string out;
    for (std::size_t i = 0; i < g.layout.pages.size(); ++i) {
        out += "page " + std::to_string(i + 1) + "\n";
        out += debug_dump(page_overlay_items(g.doc, g.layout.pages[i], golden_options()));
    }
    return out;
}

TEST(DisplayList, GoldenDumpOfTwoPages)
{
    if (!fonts::family_installed(kArabic))
        GTEST_SKIP() << kArabic << " is not installed (scripts/setup installs it)";
    const GoldenLayout g = golden_layout();
    ASSERT_EQ(g.layout.pages.size(), 2U);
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
    const GoldenLayout g = golden_layout();
    PageDrawOptions options = golden_options();
    options.proofing_marks = true;
    for (const LayoutPage& page : g.layout.pages) {
        DrawList first = page_overlay_items(g.doc, page, options);
        DrawList second = page_overlay_items(g.doc, page, options);
        EXPECT_FALSE(first.empty());
        EXPECT_EQ(first, second);
    }
    // Markup off drops the deletion and the change bars, and nothing else of the first page.
    PageDrawOptions off = golden_options();
    off.show_markup = false;
    std::string plain = debug_dump(page_overlay_items(g.doc, g.layout.pages.at(0), off));
    EXPECT_EQ(plain.find("removed"), std::string::npos);
    EXPECT_NE(plain.find("added"), std::string::npos);
}

}
}

namespace calvera::layout::paint {
namespace {

TEST(DisplayList, TurnedLinesBecomeOneVerticalBlock)
{
    doc::Document doc = document_with(doc::paragraph_from_text("ab", {}));
    auto para = synthetic_para("ab", {{2, plain_style()}});
    LineRun run = line_run(para, {0}, {300, 100});
    run.turn = Turn::Clockwise;
    DrawList out;
    convert_page_item(doc, PageItem(run), {}, {}, out, 1);
    ASSERT_EQ(out.size(), 1u);
    const VerticalBlock* block = out[0].get_if<VerticalBlock>();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->origin, (Point{300, 100}));
    EXPECT_EQ(block->turn, Turn::Clockwise);
    ASSERT_EQ(block->children.size(), 1u);
    const Glyphs* glyphs = block->children[0].get_if<Glyphs>();
    ASSERT_NE(glyphs, nullptr);
    EXPECT_FLOAT_EQ(glyphs->glyphs[0].x, 0);  // painted at the block's own origin
}

}
}
