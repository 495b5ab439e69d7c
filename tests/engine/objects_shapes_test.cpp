/*
 * Runs drawing-object commands against small in-memory sessions and checks the documents they
 * leave behind. text_session builds a Session from plain text, execute applies a named command
 * with JSON parameters, and object_in or a helper built on it reads the object back from the body.
 * Commands act on the current selection, which an insert leaves on the new object, so an insert
 * comes before the edits that depend on it. Shapes, copying, charts, canvases and connectors are
 * covered in turn, with refusals, limits and undo tested beside the normal results.
 */
#include "engine/cmd/objects/object_refs.h"
#include "engine/cmd/objects/grouping.h"
#include "engine/cmd/objects/shape_format.h"
#include "engine/cmd/objects/connectors.h"
#include "engine/cmd/file/export.h"
#include "layout/doc_layout.h"
#include "objects_fixtures.h"

#include "base/base64.h"
#include "doc/construct.h"
#include "doc/edit/edit.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "engine/cmd/routines.h"
#include "engine/executor.h"
#include "engine/selection.h"
#include "engine/session.h"
#include "render/picture.h"
#include "render/pixmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace calvera::engine {
namespace {

using namespace objects_fixtures;

// Pairs a command with a check on the shape it leaves, so a new rule for fills, outlines or kinds
// needs just another table row. The refusal of an unknown kind is tested apart, because the loop
// asserts success.
TEST(ShapeFormat, FillOutlineAndKind)
{
    struct Case {
        const char* id;
        json::Value params;
        std::function<void(const doc::InlineObject::Shape&)> check;
    };
    // A null colour and a word that is not a hex colour both end with no fill and no error.
    // Numbers outside the range are accepted and clamped, so a width of -1 becomes 0.
    const Case cases[] = {
        {"shape.fill", json::Value::object({{"color", json::Value()}}),
         [](const auto& s) { EXPECT_FALSE(s.fill); }},
        {"shape.fill", json::Value::object({{"color", "blue"}}), [](const auto& s) { EXPECT_FALSE(s.fill); }},
        {"shape.fill", json::Value::object({{"color", "#00ff00"}}),
         [](const auto& s) { EXPECT_EQ(s.fill, (doc::Rgb{0, 0xFF, 0})); }},
        {"shape.outline", json::Value::object({{"width", 2}}),
         [](const auto& s) {
             // Giving a width without a colour stores the width but does not invent a stroke
             // colour.
             EXPECT_FALSE(s.stroke);
             EXPECT_FLOAT_EQ(s.stroke_width, 2);
         }},
        {"shape.outline", json::Value::object({{"color", "000000"}, {"width", 100}}),
         [](const auto& s) {
             // The hex colour works without its leading `#`, and black counts as a real colour,
             // distinct from no stroke. The width of 100 is cut to the upper limit of 72.
             EXPECT_EQ(s.stroke, (doc::Rgb{0, 0, 0}));
             EXPECT_FLOAT_EQ(s.stroke_width, 72);
         }},
        {"shape.outline", json::Value::object({{"width", -1}}), [](const auto& s) { EXPECT_FLOAT_EQ(s.stroke_width, 0); }},
        {"shape.change", json::Value::object({{"kind", "ellipse"}}),
         [](const auto& s) {
             EXPECT_EQ(s.kind, doc::ShapeKind::Ellipse);
             // The star was inserted without a size, so this pins the width that must be there
             // once the kind has changed.
             EXPECT_FLOAT_EQ(s.w, 108);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + c.params.to_compact());
        // A new session for each row keeps one row's formatting from reaching the next. Starting
        // from a star makes the change to an ellipse visible.
        Session session = text_session("ab");
        ASSERT_TRUE(execute(session, "insert.shape", json::Value::object({{"kind", "star"}})));
        ASSERT_TRUE(execute(session, c.id, c.params));
        c.check(std::get<doc::InlineObject::Shape>(object_in(session, 0, 0).value));
    }
    Session session = text_session("ab");
    ASSERT_TRUE(execute(session, "insert.shape", json::Value::object()));
    // Kind names are case-sensitive: `ellipse` is accepted above while `Ellipse` is refused.
    const auto wrong = execute(session, "shape.change", json::Value::object({{"kind", "Ellipse"}}));
    ASSERT_FALSE(wrong);
    // The message is matched in pieces, so kinds can be added in the middle of the list.
    // `rectangle` has to stay first, and `curvedConnector` has to appear somewhere.
    EXPECT_NE(wrong.error().message().find("unknown variant `Ellipse`, expected one of `rectangle`, "), std::string::npos);
    EXPECT_NE(wrong.error().message().find("`curvedConnector`"), std::string::npos);
}

// Checks three separate rules for effects: numbers out of range are pulled back, values of the
// wrong type are refused, and the extra room an effect takes around the shape is worked out per
// side.
TEST(ShapeFormat, EffectsAreClampedAndWidenTheExtent)
{
    struct Case {
        json::Value params;
        std::function<void(const doc::ShapeEffects&)> check;
    };
    // Angles wrap into one turn instead of being clamped: -90 becomes 270 and 720 becomes 0. For
    // glow and soft edge, a size of zero or below removes the effect rather than storing an empty
    // one.
    const Case cases[] = {
        {json::Value::object({{"shadow", "offsetTop"}}), [](const auto& e) { EXPECT_FLOAT_EQ(e.shadow->angle, 270); }},
        {json::Value::object({{"shadow", json::Value::object({{"preset", "offsetTop"}, {"angle", -90}})}}),
         [](const auto& e) { EXPECT_FLOAT_EQ(e.shadow->angle, 270); }},
        {json::Value::object({{"shadow", json::Value::object({{"angle", 720}})}}),
         [](const auto& e) { EXPECT_FLOAT_EQ(e.shadow->angle, 0); }},
        {json::Value::object({{"shadow", json::Value::object({{"distance", 500}, {"blur", 1e9}})}}),
         [](const auto& e) {
             // Distance and blur have separate limits, so 500 becomes 200 while 1e9 becomes 100.
             EXPECT_FLOAT_EQ(e.shadow->distance, 200);
             EXPECT_FLOAT_EQ(e.shadow->blur, 100);
         }},
        {json::Value::object({{"glow", 0}}), [](const auto& e) { EXPECT_FALSE(e.glow); }},
        {json::Value::object({{"glow", 200}}), [](const auto& e) { EXPECT_FLOAT_EQ(e.glow->size, 150); }},
        {json::Value::object({{"glow", json::Value::object()}}),
         [](const auto& e) {
             // An empty object asks for the glow with its default size and colour, unlike the
             // number 0, which turns it off.
             EXPECT_FLOAT_EQ(e.glow->size, 5);
             EXPECT_EQ(e.glow->color, (doc::Rgb{21, 96, 130}));
         }},
        {json::Value::object({{"softEdge", 250}}), [](const auto& e) { EXPECT_FLOAT_EQ(*e.softEdge, 100); }},
        {json::Value::object({{"softEdge", -5}}), [](const auto& e) { EXPECT_FALSE(e.softEdge); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params.to_compact());
        Session session = text_session("ab");
        ASSERT_TRUE(execute(session, "insert.shape", json::Value::object()));
        const auto result = execute(session, "shape.effects", c.params);
        ASSERT_TRUE(result) << result.error().message();
        // The reply counts the shapes that were changed, here the single selected one.
        EXPECT_EQ(*result->get("shapes")->as_u64(), 1U);
        c.check(std::get<doc::InlineObject::Shape>(object_in(session, 0, 0).value).effects);
    }
    // These values have the wrong type or name an unknown preset, so there is nothing to clamp and
    // the command fails. The full message is compared, which makes its wording part of the
    // contract.
    for (const auto& [params, message] :
         {std::pair{json::Value::object({{"shadow", "fuzzy"}}), "bad parameters: unknown shadow preset `fuzzy`"},
          std::pair{json::Value::object({{"shadow", 3}}), "bad parameters: `shadow`: a preset name, an object or null"},
          std::pair{json::Value::object({{"glow", true}}), "bad parameters: `glow`: a size in points, an object or null"},
          std::pair{json::Value::object({{"softEdge", "2"}}), "bad parameters: `softEdge`: a radius in points or null"}}) {
        Session session = text_session("ab");
        ASSERT_TRUE(execute(session, "insert.shape", json::Value::object()));
        const auto refused = execute(session, "shape.effects", params);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().message(), message);
    }
    doc::ShapeEffects effects;
    effects.shadow = doc::Shadow{};
    effects.shadow->angle = 0;
    // At angle 0 the shadow falls towards the third side, which needs 5, while the opposite first
    // side needs 0. The two sides across from that direction get 2.
    EXPECT_EQ(effect_extent(effects), (std::array<float, 4>{0, 2, 5, 2}));
    effects.glow = doc::Glow{};
    effects.glow->size = 6;
    // Extents combine by taking the larger value on each side, not by adding: the third side needs
    // 5 for the shadow and 6 for the glow, and the result is 6 rather than 11.
    EXPECT_EQ(effect_extent(effects), (std::array<float, 4>{6, 6, 6, 6}));
}

// A copy placed at a point must leave the source untouched and count as one undo step.
TEST(ObjectCommands, CopyToDropsACopyAndUndoTakesItAway)
{
    Session session = text_session("first paragraph\nsecond paragraph");
    ASSERT_TRUE(execute(session, "insert.shape", json::Value::object()));
    // This is a full copy of the document, taken before the refused call as well, so the
    // comparison at the end also shows that the refusal changed nothing.
    const doc::Document before = session.document;
    const auto refused = execute(session, "arrange.copyTo", json::Value::object({{"x", 10}}));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "bad parameters: `x` and `y` are required");
    const auto copied = execute(session, "arrange.copyTo", json::Value::object({{"x", 300}, {"y", 300}}));
    ASSERT_TRUE(copied) << copied.error().message();
    EXPECT_EQ(selection_pane_objects(session).size(), 2U);
    EXPECT_EQ(last_undo_label(session), "Copy to");
    // The source keeps its place in the text line; just the copy is positioned by x and y.
    EXPECT_EQ(float_of(session, 0, 0).wrap, doc::WrapKind::Inline) << "the original stays";
    ASSERT_TRUE(execute(session, "edit.undo", json::Value::object()));
    EXPECT_EQ(session.document, before);
}

}
}

namespace calvera::engine {
namespace {

using namespace objects_fixtures;

// Expects a chart graphic at the start of the first paragraph; std::get throws if another kind of
// object is there. The result refers into the session's document, so callers fetch it again after
// a command instead of keeping it across edits.
const doc::ChartSpec& chart_in(const Session& session)
{
    return *std::get<doc::InlineObject::Graphic>(object_in(session, 0, 0).value).graphic->chart;
}

// Covers the defaults of a new chart, then how the type is read, the minimum width, and what
// happens when no type is given.
TEST(Charts, InsertEveryKindWithItsSampleData)
{
    // Looping over the enum's own name table means a newly added chart kind is tested without
    // touching this code.
    for (const std::string_view kind : json::Enum<doc::ChartKind>::names) {
        SCOPED_TRACE(std::string(kind));
        Session session = text_session("ab");
        const auto result = execute(session, "insert.chart", json::Value::object({{"type", json::Value(kind)}}));
        ASSERT_TRUE(result) << result.error().message();
        const auto& object = std::get<doc::InlineObject::Graphic>(object_in(session, 0, 0).value);
        EXPECT_NEAR(object.w, 425.19684, 0.001);
        EXPECT_NEAR(object.h, 212.59842, 0.001);
        EXPECT_FALSE(object.graphic->items.empty()) << "the chart is drawn";
        EXPECT_EQ(chart_in(session).legend, doc::LegendPos::Bottom);
        // An object takes up three offsets in its paragraph, so selecting the one at offset 0 runs
        // from 0 to 3.
        EXPECT_EQ(session.selection, (Selection{doc::body_pos(0, 0), doc::body_pos(0, 3)}));
        EXPECT_EQ(last_undo_label(session), "Chart");
    }
    Session pie = text_session("ab");
    // The type is trimmed and matched without regard to case, which is looser than the shape
    // kinds. A width of 10 is raised to the minimum of 36.
    ASSERT_TRUE(execute(pie, "insert.chart", json::Value::object({{"type", " PIE "}, {"width", 10}})));
    EXPECT_EQ(chart_in(pie).categories, (std::vector<std::string>{"North", "East", "South", "West"}));
    EXPECT_FLOAT_EQ(std::get<doc::InlineObject::Graphic>(object_in(pie, 0, 0).value).w, 36);
    Session asking = text_session("ab");
    // A title alone does not say what to draw, so the command succeeds by queuing a request to the
    // interface. The body must still have its single paragraph.
    ASSERT_TRUE(execute(asking, "insert.chart", json::Value::object({{"title", "t"}})));
    EXPECT_EQ(asking.interface_requests.size(), 1U);
    EXPECT_EQ(asking.document.body.size(), 1U);
    const auto donut = execute(asking, "insert.chart", json::Value::object({{"type", "donut"}}));
    ASSERT_FALSE(donut);
    EXPECT_EQ(donut.error().message(), "bad parameters: unknown chart type `donut`: "
                                       "column|columnStacked|bar|barStacked|line|area|pie|doughnut|scatter");
}

// Feeds in untidy data, follows the same chart through the editing commands, then checks the limit
// on the amount of data.
TEST(Charts, DataIsNormalisedAndEditedInOneStepEach)
{
    Session session = text_session("ab");
    // Strings that hold a number are read as numbers, even with spaces around them. Other text and
    // booleans become gaps instead of zeros, so the later values keep their positions.
    json::Value values = json::Value::array({json::Value("3.5"), json::Value(" 7 "), json::Value("n/a"), json::Value(true),
                                             json::Value(1)});
    // The tab in the name becomes a space. The bare 7 is not a series object, yet it still counts
    // as a series.
    json::Value series = json::Value::array({json::Value::object({{"name", "a\tb"}, {"values", values}}), json::Value(7)});
    json::Value data = json::Value::object({{"categories", json::Value::array({json::Value("x"), json::Value(2024)})},
                                            {"series", series}});
    // With data present, a missing type means a column chart and not a request to the interface.
    // `NONE` switches the legend off whatever its case.
    ASSERT_TRUE(execute(session, "insert.chart", json::Value::object({{"data", data}, {"legend", "NONE"}})));
    const doc::ChartSpec& spec = chart_in(session);
    EXPECT_EQ(spec.type, doc::ChartKind::Column);
    // Categories are padded with empty names to the length of the longest series: two are given
    // and the first series has five values, so three blanks follow. The number 2024 is kept as
    // text.
    EXPECT_EQ(spec.categories, (std::vector<std::string>{"x", "2024", "", "", ""}));
    ASSERT_EQ(spec.series.size(), 2U);
    EXPECT_EQ(spec.series[0].name, "a b");
    EXPECT_EQ(spec.series[0].values,
              (std::vector<std::optional<double>>{3.5, 7.0, std::nullopt, std::nullopt, 1.0}));
    // The malformed second series is padded to five values too, so the series stay the same
    // length.
    EXPECT_EQ(spec.series[1].values.size(), 5U);
    EXPECT_FALSE(spec.legend);

    // Without parameters the command works as a toggle: the first call adds the default title and
    // the second removes it.
    ASSERT_TRUE(execute(session, "chart.title", json::Value::object()));
    EXPECT_EQ(std::string(*chart_in(session).title), "Chart Title");
    ASSERT_TRUE(execute(session, "chart.title", json::Value::object()));
    EXPECT_FALSE(chart_in(session).title);
    ASSERT_TRUE(execute(session, "chart.legend", json::Value::object({{"position", "left"}})));
    EXPECT_EQ(chart_in(session).legend, doc::LegendPos::Left);
    ASSERT_TRUE(execute(session, "chart.dataLabels", json::Value::object({{"on", "yes"}})));
    EXPECT_TRUE(chart_in(session).dataLabels);
    ASSERT_TRUE(execute(session, "chart.type", json::Value::object({{"type", "bar"}})));
    EXPECT_EQ(chart_in(session).type, doc::ChartKind::Bar);
    EXPECT_EQ(last_undo_label(session), "Change Chart Type");
    // The categories can be passed directly, without a `data` wrapper. With neither form present,
    // the call below is refused.
    ASSERT_TRUE(execute(session, "chart.editData", json::Value::object({{"categories", json::Value::array({json::Value("only")})}})));
    EXPECT_EQ(chart_in(session).categories[0], "only");
    const auto missing = execute(session, "chart.editData", json::Value::object());
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().message().find("`data` is required"), std::string::npos);
    // The general picture size command also works on charts. The inner graphic has its own width,
    // which must follow the object's, or the drawing would no longer match its frame.
    ASSERT_TRUE(execute(session, "picture.size", json::Value::object({{"width", 200}, {"height", 100}})));
    const auto& resized = std::get<doc::InlineObject::Graphic>(object_in(session, 0, 0).value);
    EXPECT_FLOAT_EQ(resized.graphic->w, 200) << "redrawn at its new size";
    // One undo has to restore the drawing as well as the frame, hence the check on the inner
    // width.
    ASSERT_TRUE(execute(session, "edit.undo", json::Value::object()));
    EXPECT_FLOAT_EQ(std::get<doc::InlineObject::Graphic>(object_in(session, 0, 0).value).graphic->w, 425.19684F);

    // 300 series of 4,000 values make 1,200,000. At a limit of 100,000 there is room for 100,000 /
    // 4,000 = 25 whole series, and the rest are dropped without an error.
    Session many = text_session("ab");
    json::Value long_series = json::Value::array();
    for (int i = 0; i < 300; ++i) {
        json::Value points = json::Value::array();
        for (int k = 0; k < 4000; ++k)
            points.push(json::Value(k));
        long_series.push(json::Value::object({{"values", points}}));
    }
    ASSERT_TRUE(execute(many, "insert.chart",
                        json::Value::object({{"data", json::Value::object({{"series", long_series}})}})));
    EXPECT_EQ(chart_in(many).series.size(), 25U) << "100,000 values at most";
}

}
}

namespace calvera::engine {
namespace {

using namespace objects_fixtures;

// Expects a group at the start of the body and throws through std::get otherwise. Ordinary groups
// share this type, so a caller that must know it is a canvas has to check the `canvas` field
// itself.
const doc::InlineObject::Group& canvas_in(const Session& session)
{
    return std::get<doc::InlineObject::Group>(object_in(session, 0, 0).value);
}

// Parameters that can't be used fall back to the defaults instead of failing, while usable sizes
// are clamped: 5 becomes 9 and 1e9 becomes 4000.
TEST(Canvas, InsertReadsItsParametersLeniently)
{
    struct Case {
        json::Value params;
        float w, h;
        std::optional<doc::Rgb> fill;
    };
    const Case cases[] = {
        {json::Value::object(), 432, 216, std::nullopt},
        {json::Value("wide"), 432, 216, std::nullopt},
        {json::Value::object({{"width", "wide"}}), 432, 216, std::nullopt},
        {json::Value::object({{"width", 5}, {"height", 1e9}}), 9, 4000, std::nullopt},
        {json::Value::object({{"fill", "#ff0000"}}), 432, 216, doc::Rgb{255, 0, 0}},
        {json::Value::object({{"fill", "ff0000"}}), 432, 216, doc::Rgb{255, 0, 0}},
        {json::Value::object({{"fill", "red"}}), 432, 216, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params.to_compact());
        Session session = text_session("ab");
        ASSERT_TRUE(execute(session, "insert.canvas", c.params));
        EXPECT_EQ(last_undo_label(session), "Drawing Canvas");
        const auto& canvas = canvas_in(session);
        ASSERT_TRUE(canvas.canvas);
        EXPECT_FLOAT_EQ(canvas.w, c.w);
        EXPECT_FLOAT_EQ(canvas.h, c.h);
        // The inner width starts equal to the frame's, so member positions and frame sizes can be
        // compared directly.
        EXPECT_FLOAT_EQ(canvas.ch_w, c.w);
        EXPECT_EQ(canvas.canvas->fill, c.fill);
        EXPECT_FALSE(canvas.canvas->stroke);
        EXPECT_FLOAT_EQ(canvas.canvas->strokeWidth, 0.75F);
        EXPECT_EQ(session.selection, (Selection{doc::body_pos(0, 0), doc::body_pos(0, 3)}));
    }
    // Not inside a text box.
    Session session = text_session("ab");
    // Inserting the text box leaves the selection where the next insert would land inside it,
    // which is the case to be refused.
    ASSERT_TRUE(execute(session, "insert.textBox", json::Value::object()));
    const auto refused = execute(session, "insert.canvas", json::Value::object());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text(), "insert.canvas: a drawing canvas can't go inside a text box");
}

// Objects inserted while the canvas is selected become its members: scaled down to the frame,
// centred and cascaded 12 pt a member, six to a round.
TEST(Canvas, InsertionsGoIntoTheSelectedCanvas)
{
    Session session = text_session("ab");
    ASSERT_TRUE(execute(session, "insert.canvas", json::Value::object()));
    // Seven insertions go one past a full round of six, so the last one shows the cascade starting
    // again.
    for (int i = 0; i < 7; ++i) {
        const auto result = execute(session, "insert.shape", json::Value::object({{"width", 20}, {"height", 10}}));
        ASSERT_TRUE(result) << result.error().message();
        EXPECT_EQ(*result->get("member")->as_u64(), static_cast<std::uint64_t>(i));
    }
    const auto& members = canvas_in(session).children;
    ASSERT_EQ(members.size(), 7U);
    for (std::size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        // For i = 5 the offset is 60, giving x = 206 + 60 = 266 and y = 103 + 60 = 163. For i = 6
        // it is 0 again, back at the centre.
        const float c = 12.0F * static_cast<float>(i % 6);
        EXPECT_FLOAT_EQ(members[i].x, (432 - 20) / 2.0F + c);
        EXPECT_FLOAT_EQ(members[i].y, (216 - 10) / 2.0F + c);
        // A member's position is held in its entry in the canvas, so the object itself stays
        // inline and does not float.
        EXPECT_EQ(placement_of(members[i].obj)->wrap, doc::WrapKind::Inline);
    }
    // The text holds just the canvas, still selected.
    EXPECT_EQ(doc::paragraph_at(session.document, doc::StoryRef::body(), {0})->objects().size(), 1U);
    // A wide picture is halved to the frame's width; a small one keeps its size.
    ASSERT_TRUE(execute(session, "insert.picture", with(picture_params(png_of(80, 10)), "width", 864)));
    // At 864 wide the 80 by 10 picture would be 108 high. Fitting it to 432 halves both sides,
    // giving 432 by 54.
    const auto size = *object_size(canvas_in(session).children.back().obj);
    EXPECT_NEAR(size.first, 432, 0.01);
    EXPECT_NEAR(size.second, 54, 0.01);
    // As the eighth member it would be shifted by 12, but it already fills the width, so x stays
    // at 0 to keep it within the frame.
    EXPECT_FLOAT_EQ(canvas_in(session).children.back().x, 0);
    // Undo takes one member at a time.
    ASSERT_TRUE(execute(session, "edit.undo", json::Value::object()));
    EXPECT_EQ(canvas_in(session).children.size(), 7U);
}

// Follows two members through fit, expand and scale. Each step starts from the result of the one
// before, so the expected numbers depend on the order.
TEST(Canvas, FitExpandScaleAndMembers)
{
    Session session = text_session("ab");
    ASSERT_TRUE(execute(session, "insert.canvas", json::Value::object()));
    ASSERT_TRUE(execute(session, "insert.shape", json::Value::object({{"width", 30}, {"height", 20}})));
    ASSERT_TRUE(execute(session, "insert.shape", json::Value::object({{"width", 10}, {"height", 10}})));
    ASSERT_TRUE(execute(session, "canvas.member", json::Value::object({{"index", 0}, {"x", 50}, {"y", 40}})));
    // A fractional index is cut down to a whole number, so 1.7 addresses member 1.
    ASSERT_TRUE(execute(session, "canvas.member", json::Value::object({{"index", 1.7}, {"x", 120}, {"y", 90}})));
    ASSERT_TRUE(execute(session, "canvas.fit", json::Value::object()));
    EXPECT_EQ(last_undo_label(session), "Fit");
    {
        // The members cover x from 50 to 130 and y from 40 to 100, so the frame shrinks to 80 by
        // 60. Both then shift by (-50, -40), which takes the second from (120, 90) to (70, 50).
        const auto& canvas = canvas_in(session);
        EXPECT_FLOAT_EQ(canvas.w, 80);
        EXPECT_FLOAT_EQ(canvas.h, 60);
        EXPECT_FLOAT_EQ(canvas.children[0].x, 0);
        EXPECT_FLOAT_EQ(canvas.children[1].x, 70);
        EXPECT_FLOAT_EQ(canvas.children[1].y, 50);
    }
    // An amount that is not a number falls back to the default of 36: 80 + 36 = 116. The negative
    // amount after it is accepted but changes nothing.
    ASSERT_TRUE(execute(session, "canvas.expand", json::Value::object({{"by", "x"}})));
    EXPECT_FLOAT_EQ(canvas_in(session).w, 116);
    ASSERT_TRUE(execute(session, "canvas.expand", json::Value::object({{"by", -5}})));
    EXPECT_FLOAT_EQ(canvas_in(session).w, 116);
    // Scaling applies to the frame, the positions and the members' own sizes alike: 116 becomes
    // 58, x goes from 70 to 35, and the first member's width from 30 to 15.
    ASSERT_TRUE(execute(session, "canvas.scale", json::Value::object({{"factor", 0.5}})));
    EXPECT_FLOAT_EQ(canvas_in(session).w, 58);
    EXPECT_FLOAT_EQ(canvas_in(session).children[1].x, 35);
    EXPECT_FLOAT_EQ(object_size(canvas_in(session).children[0].obj)->first, 15);

    // An index given as a string is not refused, and the reply lists both members with their
    // current positions.
    const auto listed = execute(session, "canvas.member", json::Value::object({{"index", "0"}}));
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->get("members")->as_array()->size(), 2U);
    EXPECT_EQ(*(*listed->get("members")->as_array())[1].get("x"), json::Value(35.0));

    struct Refusal {
        std::string_view command;
        json::Value params;
        std::string text;
    };
    // The factors sit just outside the allowed range; 0.1 itself is accepted further down. Member
    // 2 is one past the end, since indexes start at 0.
    const Refusal refusals[] = {
        {"canvas.scale", json::Value::object(), "`factor` (number) is required"},
        {"canvas.scale", json::Value::object({{"factor", 0.09}}), "`factor` must be between 0.1 and 10"},
        {"canvas.scale", json::Value::object({{"factor", 10.01}}), "`factor` must be between 0.1 and 10"},
        {"canvas.member", json::Value::object({{"index", 2}}), "no member 2 (the canvas has 2)"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.text);
        const auto result = execute(session, r.command, r.params);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().text(), r.text);
    }
    // Deleting takes precedence over moving. The survivor slides into index 0 and must keep its x
    // of 35, not take the 10 meant for the deleted member.
    ASSERT_TRUE(execute(session, "canvas.member", json::Value::object({{"index", 0}, {"delete", true}, {"x", 10}})));
    ASSERT_EQ(canvas_in(session).children.size(), 1U);
    EXPECT_FLOAT_EQ(canvas_in(session).children[0].x, 35);
    // A 9 pt frame stays 9 pt however small it is scaled.
    ASSERT_TRUE(execute(session, "canvas.member", json::Value::object({{"index", 0}, {"delete", true}})));
    // The first scaling would give 5.8 and is held at 9; the second starts from 9 and has to stay
    // there.
    ASSERT_TRUE(execute(session, "canvas.scale", json::Value::object({{"factor", 0.1}})));
    ASSERT_TRUE(execute(session, "canvas.scale", json::Value::object({{"factor", 0.1}})));
    EXPECT_FLOAT_EQ(canvas_in(session).w, 9);

    // The canvas takes offsets 0 to 3, so offset 4 is a plain caret between the two letters and no
    // canvas is selected.
    session.selection = selection_caret(doc::body_pos(0, 4));
    const auto none = execute(session, "canvas.fit", json::Value::object());
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().text(), "canvas.fit: select a drawing canvas first");
}

}
}

namespace calvera::engine {
namespace {

using namespace objects_fixtures;

// Checks the geometry on its own, without a session: where a numbered site lies once the box has
// been flipped or rotated, and which numbers do not exist for a kind.
TEST(Connectors, ConnectionSitesOfEachKind)
{
    using K = doc::ShapeKind;
    struct Case {
        K kind;
        std::uint32_t site;
        float rot;
        bool flip_h;
        std::optional<SitePoint> point;  // of a 100 x 50 box at (10, 20)
    };
    // The box's centre is (60, 45). Flipping mirrors site 3 from x = 110 to 2 * 60 - 110 = 10.
    // Turning by 90 degrees carries site 0 clockwise from 25 above the centre to 25 right of it,
    // (85, 45). Ellipse site 7 lies on the upper right diagonal: 60 + 50 * 0.7071 = 95.355 and 45
    // - 25 * 0.7071 = 27.322. Triangle site 5 is halfway down the right edge, between (60, 20) and
    // (110, 70).
    const Case cases[] = {
        {K::Rectangle, 0, 0, false, SitePoint{60, 20}},   {K::Rectangle, 1, 0, false, SitePoint{10, 45}},
        {K::Rectangle, 3, 0, false, SitePoint{110, 45}},  {K::Rectangle, 4, 0, false, std::nullopt},
        {K::Rectangle, 3, 0, true, SitePoint{10, 45}},    {K::Rectangle, 0, 90, false, SitePoint{85, 45}},
        {K::Ellipse, 7, 0, false, SitePoint{95.355F, 27.322F}}, {K::Ellipse, 8, 0, false, std::nullopt},
        {K::Triangle, 5, 0, false, SitePoint{85, 45}},    {K::StraightConnector, 1, 0, false, SitePoint{110, 70}},
        {K::StraightConnector, 2, 0, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.kind)) + " site " + std::to_string(c.site));
        const auto point = shape_connection_point(c.kind, c.site, 10, 20, 100, 50, c.rot, c.flip_h, false);
        // This must stop the test on a mismatch, because the expected point is dereferenced below
        // whenever a point came back.
        ASSERT_EQ(point.has_value(), c.point.has_value());
        if (point) {
            EXPECT_NEAR(point->x, c.point->x, 0.01);
            EXPECT_NEAR(point->y, c.point->y, 0.01);
        }
    }
}

// A connector glued to a floating rectangle follows it when an object command moves it; a free
// end stays where it was.
TEST(Connectors, GluedEndsFollowTheirShapes)
{
    Session session = text_session("some text to anchor the shapes in");
    ASSERT_TRUE(execute(session, "insert.shape", json::Value::object({{"width", 100}, {"height", 50}})));
    // Taking the rectangle out of the text line gives it a page position of its own, which the
    // nudge can change later.
    ASSERT_TRUE(execute(session, "arrange.wrap", json::Value::object({{"wrap", "inFrontOfText"}})));
    const doc::Pos rectangle = doc::body_pos(0, 0);
    // The rectangle is still anchored at offset 0 and takes three offsets. Moving the caret behind
    // it puts the connector at offset 3, the position used from here on.
    session.selection = selection_caret(doc::body_pos(0, 3));
    ASSERT_TRUE(execute(session, "insert.shape",
                        json::Value::object({{"kind", "straightConnector"}, {"width", 50}, {"height", 40}})));
    const doc::Pos connector = doc::body_pos(0, 3);
    const auto before = object_in(session, 0, 3);

    // Refusals first.
    const auto no_shape = execute(session, "shape.connect",
                                  json::Value::object({{"end", json::Value::object({{"path", json::Value::array({json::Value(0)})}, {"off", 9}})}}));
    ASSERT_FALSE(no_shape);
    EXPECT_EQ(no_shape.error().text(), "`end`: no shape there on this page");
    // A rectangle's sites are numbered 0 to 3, so 4 is the first that doesn't exist.
    const auto bad_site = execute(session, "shape.connect",
                                  json::Value::object({{"end", json::Value::object({{"path", json::Value::array({json::Value(0)})}, {"off", 0}, {"site", 4}})}}));
    ASSERT_FALSE(bad_site);
    EXPECT_EQ(bad_site.error().text(), "`end`: no such connection site");
    const auto wrong = execute(session, "shape.connect", json::Value::object({{"start", 5}}));
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error().text(), "`start`: a shape or a point");

    const auto glued = execute(session, "shape.connect",
                               json::Value::object({{"end", json::Value::object({{"path", json::Value::array({json::Value(0)})}, {"off", 0}, {"site", 3}})}}));
    ASSERT_TRUE(glued) << glued.error().message();
    EXPECT_EQ(last_undo_label(session), "Connect Shapes");
    const auto& shape = std::get<doc::InlineObject::Shape>(object_in(session, 0, 0).value);
    // The connector stores the target's id and site number, not a position. Gluing therefore has
    // to leave the rectangle with an id other than 0.
    ASSERT_NE(shape.extra.id, 0U);
    const auto& line = std::get<doc::InlineObject::Shape>(object_in(session, 0, 3).value);
    ASSERT_TRUE(line.extra.end);
    EXPECT_EQ(line.extra.end->id, shape.extra.id);
    EXPECT_EQ(line.extra.end->site, 3U);
    EXPECT_FALSE(line.extra.start);

    // Lays the document out again on each call, so it sees the latest edit. A line is stored as a
    // box plus flips: its end is the bottom right corner unless a flip moves it to the left or the
    // top.
    auto end_point = [&]() {
        const auto laid = session_layout(session);
        const auto placed = layout::find_object_placement(laid->pages, connector, 0);
        const auto& now = std::get<doc::InlineObject::Shape>(object_in(session, 0, 3).value);
        EXPECT_TRUE(placed);
        const float x = now.placement.flipH ? placed->rect.x : placed->rect.x + placed->rect.w;
        const float y = now.placement.flipV ? placed->rect.y : placed->rect.y + placed->rect.h;
        return std::pair(x, y);
    };
    // Site 3 of an unrotated rectangle is the middle of its right edge, so it can be computed from
    // the laid-out box without calling the code under test.
    auto site_point = [&]() {
        const auto laid = session_layout(session);
        const auto placed = layout::find_object_placement(laid->pages, rectangle, 0);
        EXPECT_TRUE(placed);
        return std::pair(placed->rect.x + placed->rect.w, placed->rect.y + placed->rect.h / 2);
    };
    {
        const auto [ex, ey] = end_point();
        const auto [sx, sy] = site_point();
        EXPECT_NEAR(ex, sx, 0.05);
        EXPECT_NEAR(ey, sy, 0.05);
    }
    // Nudging the rectangle carries the glued end along.
    session.selection = Selection{rectangle, doc::body_pos(0, 3)};
    ASSERT_TRUE(execute(session, "arrange.nudge", json::Value::object({{"dx", 30}, {"dy", 20}})));
    {
        const auto [ex, ey] = end_point();
        const auto [sx, sy] = site_point();
        EXPECT_NEAR(ex, sx, 0.05);
        EXPECT_NEAR(ey, sy, 0.05);
    }
    // Freeing the end leaves the line where it is.
    session.selection = Selection{connector, doc::body_pos(0, 6)};
    // Held by value, so it still describes the line as it was after the command has changed the
    // document.
    const auto line_before = object_in(session, 0, 3);
    // An explicit null releases the end, while leaving `end` out would not ask for that. The link
    // goes but the line's width must not change.
    ASSERT_TRUE(execute(session, "shape.connect", json::Value::object({{"end", json::Value()}})));
    const auto& freed = std::get<doc::InlineObject::Shape>(object_in(session, 0, 3).value);
    EXPECT_FALSE(freed.extra.end);
    EXPECT_EQ(freed.w, std::get<doc::InlineObject::Shape>(line_before.value).w);
    (void)before;
}

}
}
