#include "doc/inline_object.h"

#include "base/overloaded.h"

#include <gtest/gtest.h>

#include <string>

using namespace calvera::doc;

namespace {

template <typename Variant>
InlineObject obj(Variant variant)
{
    return InlineObject{std::move(variant)};
}

std::string repeat(std::string_view piece, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += piece;
    return out;
}

InlineObject shape_with_freeform(Freeform freeform)
{
    InlineObject::Shape shape;
    shape.kind = ShapeKind::Freeform;
    shape.w = 100;
    shape.h = 50;
    shape.freeform = Shared<Freeform>(std::move(freeform));
    shape.placement.wrapPolygon = Shared<WrapPolygon>(WrapPolygon{.points = {{0, 0}, {21600, 0}, {0, 21600}}});
    return InlineObject{shape};
}

}

TEST(SanitizeLabelText, CleansAsTheRuleSays)
{
    struct Case {
        const char* name;
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"empty", "", ""},
        {"tab, letters, line feed", "\tab\n", "ab"},
        {"300 letters keep 255", std::string(300, 'x'), std::string(255, 'x')},
        {"only the first 1020 characters are looked at", std::string(1020, ' ') + "abc", ""},
        {"next line control becomes a space", "a\u0085b", "a b"},
        {"delete becomes a space", "a\x7F" "b", "a b"},
        {"255 letters, spaces, more letters", std::string(255, 'y') + "   zzz", std::string(255, 'y')},
        {"trailing blanks after the cut are trimmed", std::string(254, 'y') + " z", std::string(254, 'y')},
        {"Unicode white space is trimmed", "\u3000\u00A0label\u2003", "label"},
        {"characters, not bytes", repeat("\u0628", 300), repeat("\u0628", 255)},
        {"invalid bytes become replacement characters", "a\xFF", "a\uFFFD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sanitize_label_text(c.in), c.out);
    }
}

TEST(LabelPrefixChars, TakesCharactersAndBlanksControls)
{
    EXPECT_EQ(label_prefix_chars("\u0628\u062A\u062B", 2), "\u0628\u062A");
    EXPECT_EQ(label_prefix_chars("a\x1F" "b\u009F", 10), "a b ");
    EXPECT_EQ(label_prefix_chars("abc", 0), "");
}

TEST(InlineObject, KindFollowsTheVariantOrder)
{
    const InlineObject objects[] = {
        {InlineObject::Image{}},        {InlineObject::Graphic{}},       {InlineObject::Shape{}},
        {InlineObject::Group{}},        {InlineObject::Field{}},         {InlineObject::FieldStart{}},
        {InlineObject::FieldEnd{}},     {InlineObject::ControlStart{}},  {InlineObject::ControlEnd{}},
        {InlineObject::NoteRef{}},      {InlineObject::BookmarkStart{}}, {InlineObject::BookmarkEnd{}},
        {InlineObject::CommentStart{}}, {InlineObject::CommentEnd{}},    {InlineObject::PermStart{}},
        {InlineObject::PermEnd{}},      {InlineObject::Equation{}},      {InlineObject::Ruby{}},
        {InlineObject::Opaque{}},
    };
    const char* expected[] = {"image",     "graphic",      "shape",      "group",        "field",
                              "fieldStart", "fieldEnd",    "controlStart", "controlEnd", "noteRef",
                              "bookmarkStart", "bookmarkEnd", "commentStart", "commentEnd", "permStart",
                              "permEnd",   "equation",     "ruby",       "opaque"};
    ASSERT_EQ(std::size(objects), std::size(expected));
    for (std::size_t i = 0; i < std::size(objects); ++i) {
        SCOPED_TRACE(expected[i]);
        EXPECT_EQ(static_cast<std::size_t>(objects[i].kind()), i);
        EXPECT_EQ(calvera::json::enum_name(objects[i].kind()), expected[i]);
    }
}

TEST(InlineObject, CopiesShareLargeRecordsUntilReplaced)
{
    const InlineObject original = shape_with_freeform(Freeform{.w = 10, .h = 10, .paths = {{.pts = {{1, 2}, {3, 4}}}}});
    InlineObject copy = original;
    const auto& a = std::get<InlineObject::Shape>(original.value);
    auto& b = std::get<InlineObject::Shape>(copy.value);
    EXPECT_TRUE(b.freeform.shares_with(a.freeform));
    EXPECT_TRUE(b.placement.wrapPolygon.shares_with(a.placement.wrapPolygon));

    // A change builds a new record and replaces the handle.
    Freeform changed = *b.freeform;
    changed.paths[0].pts.push_back({5, 6});
    b.freeform = Shared<Freeform>(std::move(changed));
    EXPECT_FALSE(b.freeform.shares_with(a.freeform));
    EXPECT_EQ(a.freeform->paths[0].pts.size(), 2u);
    EXPECT_NE(copy, original);
}

TEST(InlineObject, SharedRecordsCompareByContents)
{
    const Freeform freeform{.w = 10, .h = 10, .paths = {{.pts = {{1, 2}}, .closed = true}}};
    EXPECT_EQ(shape_with_freeform(freeform), shape_with_freeform(freeform));  // separate handles, equal contents
    Freeform other = freeform;
    other.paths[0].closed = false;
    EXPECT_NE(shape_with_freeform(freeform), shape_with_freeform(other));

    InlineObject::Image with_ole{.media = "image1.png"};
    with_ole.ole = Shared<Embedded>(Embedded{.xml = "<o:OLEObject/>"});
    EXPECT_NE(InlineObject{with_ole}, InlineObject{InlineObject::Image{.media = "image1.png"}});
}

TEST(InlineObject, EqualityFollowsFieldValues)
{
    auto child = [](float x, InlineObject obj) { return GroupChild{.x = x, .y = 0, .obj = std::move(obj)}; };
    const InlineObject a{InlineObject::Shape{.kind = ShapeKind::Ellipse}};
    const InlineObject b{InlineObject::Shape{.kind = ShapeKind::Star}};

    struct Case {
        const char* name;
        InlineObject left;
        InlineObject right;
        bool equal;
    };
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
        EXPECT_EQ(c.left == c.right, c.equal);
    }
}

TEST(ChartSpec, MissingValueDiffersFromZero)
{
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
    EXPECT_EQ(object_visible_text(object), "x^2");
    const auto& held = std::get<InlineObject::Equation>(object.value).math;
    EXPECT_EQ(math_list_size(held.nodes), 1u);
    EXPECT_FALSE(held.jc.has_value());

    std::string seen;
    std::visit(calvera::base::overloaded{[&](const InlineObject::Equation& e) { seen = e.linear; }, [](const auto&) {}}, object.value);
    EXPECT_EQ(seen, "x^2");
}

TEST(ShapeExtra, DefaultSetsNothing)
{
    const ShapeExtra extra;
    EXPECT_EQ(extra.id, 0u);  // no id: no connector can refer to it
    EXPECT_FALSE(extra.warp.has_value());
    EXPECT_FALSE(extra.start || extra.end || extra.arrowStart || extra.arrowEnd || extra.corner);
    EXPECT_TRUE(is_connector(ShapeKind::ElbowConnector));
    EXPECT_FALSE(is_connector(ShapeKind::Line));
}
