/*
 * Makes the charts, diagrams and floating placements that the round trip tests save and read back,
 * and finds the graphics again in a document. The specs depend on nothing but the number passed
 * in, so equal numbers give equal specs. graphics_document turns them into one paragraph a
 * graphic, and floating_graphics_document picks from those paragraphs by index and gives each copy
 * a placement. The order of the blocks is therefore part of what callers rely on.
 */
#include "chart_diagram_roundtrip_fixtures.h"

namespace calvera::docx {
namespace chart_diagram_roundtrip_fixtures {

namespace {

// The size is copied out before the graphic is moved into its shared holder, so the inline object
// and the graphic agree on it.
IO graphic_object(doc::Graphic graphic, std::string alt)
{
    IO::Graphic g;
    g.w = graphic.w;
    g.h = graphic.h;
    g.alt = std::move(alt);
    g.graphic = doc::Shared<doc::Graphic>(std::move(graphic));
    return IO{std::move(g)};
}

}

// The number is cast to the enum unchecked, so callers keep it below kChartKinds.
doc::ChartSpec chart_spec(std::size_t kind)
{
    doc::ChartSpec spec;
    spec.type = static_cast<doc::ChartKind>(kind);
    // Scatter charts get categories that are numbers, unevenly spaced; the other kinds get words.
    spec.categories = spec.type == doc::ChartKind::Scatter ? std::vector<std::string>{"1", "2", "4"}
                                                           : std::vector<std::string>{"North", "South", "East"};
    // Pie and doughnut charts have one series, the others one to three, by the remainder of kind
    // divided by 3.
    const std::size_t series = spec.type == doc::ChartKind::Pie || spec.type == doc::ChartKind::Doughnut ? 1 : 1 + kind % 3;
    // Each series has a gap in the middle, so a missing value has to survive too. The second one
    // holds 2, nothing and 7.
    for (std::size_t s = 0; s < series; ++s)
        spec.series.push_back({"Series " + std::to_string(s + 1), {1.0 + s, std::nullopt, 3.5 * (s + 1)}});
    spec.title = "Chart " + std::to_string(kind);
    spec.legend = static_cast<doc::LegendPos>(kind % 4);
    spec.dataLabels = kind % 2 == 0;
    return spec;
}

// The texts carry the layout number, as in "Layout3Beta", so no two diagrams share a text. Beta
// sits one level below its neighbours. Layout 7 takes colour 0 again.
doc::SmartArtSpec smart_art_spec(std::size_t layout)
{
    doc::SmartArtSpec spec;
    spec.layout = static_cast<doc::SmartArtLayout>(layout);
    spec.colors = static_cast<doc::SmartArtColors>(layout % 7);
    const std::string stem = "Layout" + std::to_string(layout);
    spec.items = {{stem + "Alpha", 0}, {stem + "Beta", 1}, {stem + "Gamma", 0}};
    return spec;
}

doc::Document graphics_document()
{
    doc::Document d = doc::new_document();
    // Cleared so that chart k is block k and layout l is block kChartKinds + l, whatever a new
    // document starts with.
    d.body.clear();
    const auto add = [&](IO object) {
        doc::Paragraph para = doc::new_paragraph();
        EXPECT_TRUE(doc::insert_object_in_paragraph(para, 0, std::move(object), {}));
        d.body.push_back(doc::share_block(std::move(para)));
    };
    for (std::size_t k = 0; k < kChartKinds; ++k) {
        doc::Graphic g;
        g.kind = doc::GraphicKind::Chart;
        g.w = 360;
        g.h = 216;
        g.chart = chart_spec(k);
        // Worked out from the spec and the size, so all of those must be set first.
        g.items = chart_graphic_from_spec(*g.chart, {}, g.w, g.h);
        add(graphic_object(std::move(g), "chart " + std::to_string(k)));
    }
    for (std::size_t l = 0; l < kLayouts; ++l) {
        doc::Graphic g;
        g.kind = doc::GraphicKind::Diagram;
        g.w = 432;
        g.h = 252;
        g.smartArt = smart_art_spec(l);
        g.items = smart_art_graphic_items(*g.smartArt, {}, g.w, g.h);
        add(graphic_object(std::move(g), ""));
    }
    return d;
}

// The pointers lead into the paragraphs of d, so d must stay alive and unchanged while they are
// used. Only paragraphs directly in the body are searched, in document order.
std::vector<const IO::Graphic*> graphics_of(const doc::Document& d)
{
    std::vector<const IO::Graphic*> out;
    for (const auto& block : d.body)
        if (const doc::Paragraph* p = block->paragraph())
            for (const IO& object : p->objects())
                if (const auto* g = std::get_if<IO::Graphic>(&object.value))
                    out.push_back(g);
    return out;
}

std::vector<doc::Float> floating_placements()
{
    using W = doc::WrapKind;
    using R = doc::RelFrom;
    std::vector<doc::Float> out;
    doc::Float square;
    square.wrap = W::Square;
    square.wrapText = doc::WrapSide::Left;
    square.hRel = R::Page;
    square.vRel = R::Paragraph;
    square.x = 72;
    square.y = 18;
    // The distances differ from one another, so that a mixed-up side shows in a comparison; the
    // effect margins further down do the same.
    square.dist = 9;
    square.distTop = 4;
    square.distBottom = 2;
    square.alt.title = "Quarterly sales";
    out.push_back(square);
    doc::Float tight;
    tight.wrap = W::Tight;
    tight.wrapText = doc::WrapSide::Largest;
    tight.hRel = R::Margin;
    tight.hAlign = doc::ObjAlign::End;
    tight.vRel = R::Page;
    tight.y = 144;
    tight.wrapPolygon = doc::WrapPolygon{true, {{0, 0}, {21600, 0}, {10800, 21600}}};
    out.push_back(tight);
    doc::Float behind;
    behind.wrap = W::BehindText;
    behind.hRel = R::Column;
    behind.vRel = R::TopMargin;
    behind.vAlign = doc::ObjAlign::Center;
    behind.alt.decorative = true;
    behind.hidden = true;
    out.push_back(behind);
    doc::Float in_front;
    in_front.wrap = W::InFrontOfText;
    in_front.hRel = R::Character;
    in_front.vRel = R::Line;
    in_front.x = -12;
    in_front.y = 6;
    in_front.effect = {1, 2, 3, 4};
    out.push_back(in_front);
    doc::Float top_and_bottom;
    top_and_bottom.wrap = W::TopAndBottom;
    top_and_bottom.vRel = R::Margin;
    top_and_bottom.vAlign = doc::ObjAlign::Start;
    top_and_bottom.distTop = 12;
    top_and_bottom.distBottom = 12;
    out.push_back(top_and_bottom);
    return out;
}

doc::Document floating_graphics_document()
{
    doc::Document d = graphics_document();
    const std::vector<doc::Float> placements = floating_placements();
    doc::BlockList blocks;
    // Each placement serves two blocks: 0 and 1 take the first, 8 and 9 the last. Odd numbers pick
    // the diagrams, so i = 9 takes layout 9 % 8 = 1 for a second time.
    for (std::size_t i = 0; i < placements.size() * 2; ++i) {
        const bool chart = i % 2 == 0;
        const doc::Paragraph& source = *d.body[chart ? i % kChartKinds : kChartKinds + i % kLayouts]->paragraph();
        // A copy, so setting the placement and alt text leaves the source paragraph as it was.
        IO object = source.objects().front();
        auto& g = std::get<IO::Graphic>(object.value);
        g.placement = placements[i / 2];
        g.alt = (chart ? "floating chart " : "floating diagram ") + std::to_string(i);
        doc::Paragraph para = doc::new_paragraph();
        EXPECT_TRUE(doc::insert_text_in_paragraph(para, 0, "Text beside a floating graphic.", {}));
        // Put in at offset 0 after the text, so the graphic comes before the words.
        EXPECT_TRUE(doc::insert_object_in_paragraph(para, 0, std::move(object), {}));
        blocks.push_back(doc::share_block(std::move(para)));
    }
    // Replaced only after the loop, because source refers into the old body.
    d.body = std::move(blocks);
    return d;
}

// The search runs to the end of the text, not of the element, so a missing attribute may be found
// in a later one. The value comes back as written, with entities left alone; an absent attribute
// and an empty one both give an empty string.
std::string attribute_value(std::string_view xml, std::string_view name, std::size_t from)
{
    // The leading space makes the name match whole: "id" does not match inside "r:id".
    const std::string key = " " + std::string(name) + "=\"";
    const std::size_t at = xml.find(key, from);
    if (at == std::string_view::npos)
        return {};
    const std::size_t start = at + key.size();
    return std::string(xml.substr(start, xml.find('"', start) - start));
}

}
}
