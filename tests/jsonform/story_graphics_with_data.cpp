// The pictures and graphics among the inline objects carrying data: the chart alone holds every
// kind of graphic item.

#include "story_support.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace calvera::jsonform::test {

using namespace doc;

// Appends three entries and leaves those already in the list alone. inline_objects_with_data calls
// this on its empty list first, so these lead the result.
void add_graphics_with_data(std::vector<std::pair<std::string, InlineObject>>& rich)
{
    const auto add = [&rich](std::string label, InlineObject object) {
        rich.emplace_back(std::move(label), std::move(object));
    };
    {
        InlineObject::Image image;
        image.media = "media/image1.png";
        image.w = 100;
        image.h = 50.25f;
        image.placement = floating();
        image.crop = {0.1f, 0, 0, 0.5f};
        image.ole = Embedded{"<o:OLEObject/>", {EmbeddedRef{"rId4", "oleObject", "embeddings/x.bin", false}}};
        add("picture of an embedded object", image);
    }
    {
        Graphic chart;
        chart.kind = GraphicKind::Chart;
        chart.w = 300;
        chart.h = 200;
        ChartSpec spec;
        spec.type = ChartKind::Line;
        spec.categories = {"Q1", "Q2"};
        // The values are chosen to be awkward in text: a gap, a very large and a very small
        // number, and a negative zero. Since -0.0 == 0.0 for plain doubles, a sign lost in reading
        // may show only when expect_round_trips compares the rewritten text.
        spec.series = {ChartSeries{"North", {1.5, std::nullopt, 1e21, -0.0, 3e-7}}};
        spec.title = "Sales";
        spec.legend = LegendPos::Bottom;
        chart.chart = spec;
        // One item of each kind follows: shape, path, text and image.
        chart.items.push_back(GraphicItem(GraphicItem::Shape{{0, 0, 10, 10}, ShapeKind::Ellipse, Rgb{1, 2, 3},
                                                             std::nullopt, 0.5f}));
        GraphicItem::Path path;
        path.segs = {PathSeg(PathSeg::Move{0, 0}), PathSeg(PathSeg::Line{5, 5}), PathSeg(PathSeg::Close{})};
        chart.items.push_back(GraphicItem(path));
        GraphicItem::Text label;
        label.text = "Q1";
        label.font = "Arial";
        chart.items.push_back(GraphicItem(label));
        chart.items.push_back(GraphicItem(GraphicItem::Image{{1, 2, 3, 4}, "media/image2.png"}));
        chart.source = Embedded{"<c:chartSpace/>", {}};
        InlineObject::Graphic object;
        object.w = 300;
        object.h = 200;
        object.placement = floating();
        object.graphic = chart;
        // The entry is made from a copy, so object remains whole and can serve again below.
        add("chart with every item kind", object);

        Graphic diagram;
        diagram.kind = GraphicKind::Diagram;
        diagram.smartArt = SmartArtSpec{SmartArtLayout::Cycle, {{"one", 0}, {"two", 1}}, SmartArtColors::Colorful};
        // Only the graphic is replaced; the size of 300 by 200 and the floating placement carry
        // over from the chart.
        object.graphic = diagram;
        add("SmartArt", object);
    }
}

}
