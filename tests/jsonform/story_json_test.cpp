// Every kind of inline object in a story, written and read back on every route.

#include "story_support.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace calvera::jsonform::test {
namespace {

using namespace doc;

TEST(StoryJson, EveryInlineObjectKindRoundTrips)
{
    for_each_alternative<InlineObject::Value>([](auto alternative, std::size_t index) {
        // A graphic object always holds its graphic.
        if constexpr (std::is_same_v<decltype(alternative), InlineObject::Graphic>)
            alternative.graphic = Graphic{};
        expect_round_trips(one_block(paragraph_with(InlineObject(std::move(alternative)))),
                           "default object of kind " + std::to_string(index));
    });

    // The same kinds carrying data: placements, shared records, nested objects and lists.
    std::vector<std::pair<std::string, InlineObject>> rich;
    {
        InlineObject::Image image;
        image.media = "media/image1.png";
        image.w = 100;
        image.h = 50.25f;
        image.placement = floating();
        image.crop = {0.1f, 0, 0, 0.5f};
        image.ole = Embedded{"<o:OLEObject/>", {EmbeddedRef{"rId4", "oleObject", "embeddings/x.bin", false}}};
        rich.emplace_back("picture of an embedded object", image);
    }
    {
        Graphic chart;
        chart.kind = GraphicKind::Chart;
        chart.w = 300;
        chart.h = 200;
        ChartSpec spec;
        spec.type = ChartKind::Line;
        spec.categories = {"Q1", "Q2"};
        spec.series = {ChartSeries{"North", {1.5, std::nullopt, 1e21, -0.0, 3e-7}}};
        spec.title = "Sales";
        spec.legend = LegendPos::Bottom;
        chart.chart = spec;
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
        rich.emplace_back("chart with every item kind", object);

        Graphic diagram;
        diagram.kind = GraphicKind::Diagram;
        diagram.smartArt = SmartArtSpec{SmartArtLayout::Cycle, {{"one", 0}, {"two", 1}}, SmartArtColors::Colorful};
        object.graphic = diagram;
        rich.emplace_back("SmartArt", object);
    }
    {
        InlineObject::Shape shape;
        shape.kind = ShapeKind::RoundedRectangle;
        shape.fill = Rgb{255, 0, 0};
        shape.story = 7;
        shape.placement = floating();
        rich.emplace_back("text box", shape);
    }
    {
        InlineObject::Group canvas;
        canvas.w = 100;
        canvas.ch_w = 200;
        canvas.canvas = CanvasStyle{Rgb{9, 9, 9}, std::nullopt, 1};
        InlineObject::Group inner;
        inner.children.push_back(GroupChild{1, 2, InlineObject(InlineObject::Shape{})});
        canvas.children.push_back(GroupChild{5, 6, InlineObject(inner)});
        canvas.children.push_back(GroupChild{0, -0.0f, InlineObject(InlineObject::Image{})});
        rich.emplace_back("canvas holding a group", canvas);
    }
    {
        InlineObject::Equation equation;
        equation.linear = "x^2";
        equation.display = true;
        MNode::Script script;
        script.kind = ScriptKind::SubSup;
        script.base = run_list("x");
        script.sup = run_list("2");
        MNode::Delim delim;
        delim.beg = U'(';
        delim.end = std::nullopt;
        delim.elems = {run_list("a"), run_list("b")};
        MNode::Matrix matrix;
        matrix.rows = {{run_list("1"), run_list("2")}, {run_list("3")}};
        matrix.col_jc = {ColJc::Left, ColJc::Right};
        equation.math.nodes = {MNode(script), MNode(delim), MNode(matrix)};
        equation.math.jc = MathJc::Left;
        rich.emplace_back("equation", equation);

        // An empty equation of a file still carries its markup and justification.
        InlineObject::Equation empty;
        empty.math.omml = "<m:oMath/>";
        empty.math.jc = MathJc::Right;
        rich.emplace_back("equation without nodes", empty);
    }
    {
        InlineObject::Ruby ruby;
        ruby.base = "漢";
        ruby.ruby = "かん";
        ruby.props.bold = true;
        rich.emplace_back("ruby", ruby);
        rich.emplace_back("opaque", InlineObject::Opaque{"docx", "<w:sym w:char=\"F020\"/>", " "});
        rich.emplace_back("note", InlineObject::NoteRef{NoteKind::Endnote, 12, "*"});
    }
    for (auto& [label, object] : rich)
        expect_round_trips(one_block(paragraph_with(object)), label);
}

}
}
