// Every kind of inline object carrying data, built apart from the round trips that check it: the
// records are many and deep, and building them compiles slowly.

#include "story_support.h"

#include <string>
#include <utility>
#include <vector>

namespace calvera::jsonform::test {

using namespace doc;

std::vector<std::pair<std::string, InlineObject>> inline_objects_with_data()
{
    std::vector<std::pair<std::string, InlineObject>> rich;
    add_graphics_with_data(rich);
    // One way in for every entry: an emplace for each label length and object kind would compile
    // the vector's growth once per call.
    const auto add = [&rich](std::string label, InlineObject object) {
        rich.emplace_back(std::move(label), std::move(object));
    };
    {
        InlineObject::Shape shape;
        shape.kind = ShapeKind::RoundedRectangle;
        shape.fill = Rgb{255, 0, 0};
        shape.story = 7;
        shape.placement = floating();
        add("text box", shape);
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
        add("canvas holding a group", canvas);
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
        add("equation", equation);

        // An empty equation of a file still carries its markup and justification.
        InlineObject::Equation empty;
        empty.math.omml = "<m:oMath/>";
        empty.math.jc = MathJc::Right;
        add("equation without nodes", empty);
    }
    {
        InlineObject::Ruby ruby;
        ruby.base = "漢";
        ruby.ruby = "かん";
        ruby.props.bold = true;
        add("ruby", ruby);
        add("opaque", InlineObject::Opaque{"docx", "<w:sym w:char=\"F020\"/>", " "});
        add("note", InlineObject::NoteRef{NoteKind::Endnote, 12, "*"});
    }
    return rich;
}

}
