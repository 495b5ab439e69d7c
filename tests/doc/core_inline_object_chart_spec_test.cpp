/*
 * Checks that equality of inline objects, and of the records they hold, follows contents and not
 * storage. Objects are built in pairs that differ in one detail, such as a flag, the order of
 * children or an absent value, and are then compared. Further tests look at how an equation keeps
 * its text beside its node tree, and at what a default ShapeExtra leaves unset.
 */
#include "core_inline_object_fixtures.h"

#include <gtest/gtest.h>

using namespace core_inline_object_fixtures;

namespace {

// Deduces the alternative from its argument, which keeps the nested rows of the table below short.
template <typename Variant>
InlineObject obj(Variant variant)
{
    return InlineObject{std::move(variant)};
}

TEST(InlineObject, SharedRecordsCompareByContents)
{
    const Freeform freeform{.w = 10, .h = 10, .paths = {{.pts = {{1, 2}}, .closed = true}}};
    EXPECT_EQ(shape_with_freeform(freeform), shape_with_freeform(freeform));  // separate handles, equal contents
    // Copying the plain record first leaves freeform as it was, so the closed flag is the one
    // difference between the shapes.
    Freeform other = freeform;
    other.paths[0].closed = false;
    EXPECT_NE(shape_with_freeform(freeform), shape_with_freeform(other));

    InlineObject::Image with_ole{.media = "image1.png"};
    with_ole.ole = Shared<Embedded>(Embedded{.xml = "<o:OLEObject/>"});
    EXPECT_NE(InlineObject{with_ole}, InlineObject{InlineObject::Image{.media = "image1.png"}});
}

TEST(InlineObject, EqualityFollowsFieldValues)
{
    // y stays 0, so two children differ only in x or in the object they hold.
    auto child = [](float x, InlineObject obj) { return GroupChild{.x = x, .y = 0, .obj = std::move(obj)}; };
    const InlineObject a{InlineObject::Shape{.kind = ShapeKind::Ellipse}};
    const InlineObject b{InlineObject::Shape{.kind = ShapeKind::Star}};

    struct Case {
        const char* name;
        InlineObject left;
        InlineObject right;
        bool equal;
    };
    // 0.0 and -0.0 have different bits but compare equal as floats, so a bytewise comparison would
    // fail the first row. The nested row differs only in the shape kind two groups down. An empty
    // CanvasStyle still differs from no canvas, because its presence is what makes the group a
    // canvas.
    const Case cases[] = {
        {"offsets 0.0 and -0.0", obj(InlineObject::Group{.children = {child(0.0f, a)}}),
         obj(InlineObject::Group{.children = {child(-0.0f, a)}}), true},
        {"children in another order", obj(InlineObject::Group{.children = {child(0, a), child(0, b)}}),
         obj(InlineObject::Group{.children = {child(0, b), child(0, a)}}), false},
        {"nested groups compare to any depth",
         obj(InlineObject::Group{.children = {child(0, obj(InlineObject::Group{.children = {child(1, a)}}))}}),
         obj(InlineObject::Group{.children = {child(0, obj(InlineObject::Group{.children = {child(1, b)}}))}}),
         false},
        {"a canvas without fill or stroke is still a canvas", obj(InlineObject::Group{.canvas = CanvasStyle{}}),
         obj(InlineObject::Group{}), false},
        {"texts differing in case", obj(InlineObject::BookmarkStart{.name = "Intro"}),
         obj(InlineObject::BookmarkStart{.name = "intro"}), false},
        {"same fields under another variant", obj(InlineObject::BookmarkStart{.name = "x"}),
         obj(InlineObject::BookmarkEnd{.name = "x"}), false},
        {"a control by value", obj(InlineObject::ControlStart{.control = {.tag = "t"}}),
         obj(InlineObject::ControlStart{.control = {.tag = "t"}}), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Comparing the result of == with a bool lets one table hold equal and unequal pairs.
        EXPECT_EQ(c.left == c.right, c.equal);
    }
}

TEST(ChartSpec, MissingValueDiffersFromZero)
{
    // The gap keeps its place in values, so "b" still lines up with the second entry. Reading it
    // as 0.0 would turn missing data into a real point.
    ChartSpec with_gap{.categories = {"a", "b"}, .series = {{.name = "s", .values = {1.0, std::nullopt}}}};
    ChartSpec with_zero{.categories = {"a", "b"}, .series = {{.name = "s", .values = {1.0, 0.0}}}};
    EXPECT_NE(with_gap, with_zero);
    with_zero.series[0].values[1] = std::nullopt;
    EXPECT_EQ(with_gap, with_zero);
}

TEST(InlineObject, EquationHoldsItsNodeTree)
{
    InlineObject::Equation equation{.linear = "x^2", .display = true};
    equation.math.nodes.push_back(MNode::Script{.kind = ScriptKind::Sup,
                                                .base = {MNode(MRun{.text = "x"})},
                                                .sup = {MNode(MRun{.text = "2"})}});
    const InlineObject object{equation};
    // The visible text is the linear form "x^2"; the nodes hold just "x" and "2", with no caret.
    EXPECT_EQ(object_visible_text(object), "x^2");
    const auto& held = std::get<InlineObject::Equation>(object.value).math;
    // The script counts as one item, whatever its base and superscript hold.
    EXPECT_EQ(math_list_size(held.nodes), 1u);
    EXPECT_FALSE(held.jc.has_value());

    std::string seen;
    // The exact Equation overload wins over the generic one, which is there because std::visit
    // needs a handler for each alternative.
    std::visit(calvera::base::overloaded{[&](const InlineObject::Equation& e) { seen = e.linear; }, [](const auto&) {}}, object.value);
    EXPECT_EQ(seen, "x^2");
}

TEST(ShapeExtra, DefaultSetsNothing)
{
    const ShapeExtra extra;
    EXPECT_EQ(extra.id, 0u);  // no id: no connector can refer to it
    EXPECT_FALSE(extra.warp.has_value());
    // One member set by default would make the whole expression true, so this line checks five at
    // once.
    EXPECT_FALSE(extra.start || extra.end || extra.arrowStart || extra.arrowEnd || extra.corner);
    EXPECT_TRUE(is_connector(ShapeKind::ElbowConnector));
    EXPECT_FALSE(is_connector(ShapeKind::Line));
}

}
