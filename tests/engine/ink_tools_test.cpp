/*
 * Drives the drawing and review commands through `execute` on a one-paragraph session and checks
 * both the JSON they answer with and what they leave in `session.view.draw`. The tools live in the
 * view, not in the document, so an empty undo stack is part of the contract. Bad input goes two
 * ways: a width outside the range is clamped, while an unreadable colour or kind refuses the whole
 * command and leaves the tool as it was. Steps within a test build on one another, since they
 * share a session.
 */
#include "engine/cmd/objects/ink_tools.h"

#include "doc/construct.h"
#include "engine/executor.h"
#include "engine/selection.h"
#include "engine/session.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace calvera::engine {
namespace {

TEST(InkTools, PensSwitchesAndHiddenInk)
{
    Session session = session_new(doc::document_from_plain_text("ink"));
    // Records a refusal and carries on with a null value, because gtest's `ASSERT_*` macros can't
    // be used in a lambda that returns something.
    auto run = [&](std::string_view id, const json::Value& params) {
        auto result = execute(session, id, params);
        EXPECT_TRUE(result) << id << ": " << (result ? std::string() : result.error().message());
        return result ? *result : json::Value();
    };
    // Widths are held between 0.25 and 72, so 500 becomes 72 here and 0 becomes 0.25 below. The
    // colour may start with `#`.
    const auto state = run("draw.pencil", json::Value::object({{"color", "#a0b0c0"}, {"width", 500}}));
    EXPECT_EQ(session.view.draw.mode, "pencil");
    EXPECT_EQ(*state.get("mode"), json::Value::object({{"pen", json::Value("pencil")}}));
    EXPECT_EQ(session.view.draw.pencil.color[0], 0xA0);
    EXPECT_EQ(session.view.draw.pencil.color[2], 0xC0);
    EXPECT_FLOAT_EQ(session.view.draw.pencil.width, 72);
    run("draw.highlighter", json::Value::object({{"width", 0}}));
    EXPECT_FLOAT_EQ(session.view.draw.highlighter.width, 0.25F);
    // A bad colour changes nothing, not even the tool.
    const auto refused = execute(session, "draw.pencil", json::Value::object({{"color", "red"}, {"width", 3}}));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text(), "`color` is RRGGBB");
    EXPECT_EQ(session.view.draw.mode, "highlighter");
    EXPECT_FLOAT_EQ(session.view.draw.pencil.width, 72);
    run("draw.select", json::Value::object());
    EXPECT_EQ(session.view.draw.mode, "select");

    // Without `value` the switch flips, here from off to on. The string "yes" isn't read as true:
    // the switch goes from on to off.
    EXPECT_EQ(*run("draw.inkToShape", json::Value::object()).get("value"), json::Value(true));
    EXPECT_EQ(*run("draw.inkToShape", json::Value::object({{"value", "yes"}})).get("value"), json::Value(false));
    EXPECT_EQ(*run("review.hideInk", json::Value::object()).get("value"), json::Value(true));
    EXPECT_TRUE(session.view.hideInk);
    // An explicit true keeps the switch on, where a second flip would have turned it off.
    EXPECT_EQ(*run("review.hideInk", json::Value::object({{"value", true}})).get("value"), json::Value(true));
    EXPECT_TRUE(session.undo_stack.empty()) << "the tools change no document";
}


TEST(InkTools, TheToolsStartAsThePensOfTheirKind)
{
    Session session = session_new(doc::document_from_plain_text("ink"));
    // Picking a tool without parameters keeps its colour and width, so this answer shows the
    // starting values of all three pens.
    const json::Value state = *execute(session, "draw.pen", json::Value::object());
    EXPECT_EQ(*state.get("mode"), json::Value::object({{"pen", json::Value("pen")}}));
    const auto pen_json = [&](const char* tool) { return *state.get(tool); };
    EXPECT_EQ(pen_json("pen"), json::Value::object({{"color", json::Value::array({0, 0, 0})}, {"width", 1.5}}));
    EXPECT_EQ(pen_json("pencil"),
              json::Value::object({{"color", json::Value::array({0x59, 0x59, 0x59})}, {"width", 1.0}}));
    EXPECT_EQ(pen_json("highlighter"),
              json::Value::object({{"color", json::Value::array({255, 255, 0})}, {"width", 12.0}}));
    EXPECT_EQ(*state.get("pens"), json::Value::array());
    // The eraser alone is a tool; with a point it erases.
    EXPECT_EQ(*execute(session, "draw.eraser", json::Value::object())->get("mode"), json::Value("eraser"));
    // The presence of `x` is enough to make this an erase request, even with a null value. It then
    // fails for want of a page, and the eraser stays picked.
    const auto forwarded = execute(session, "draw.eraser", json::Value::object({{"x", nullptr}}));
    ASSERT_FALSE(forwarded);
    EXPECT_EQ(forwarded.error().text(), "`page` (0-based) is required");
    EXPECT_EQ(session.view.draw.mode, "eraser");
}

TEST(InkTools, TheGalleryAddsAndRemovesPens)
{
    Session session = session_new(doc::document_from_plain_text("ink"));
    struct Case {
        json::Value params;
        const char* kind;
        const char* color;
        float width;
    };
    // The kind is matched without regard to case, and the stored colour loses its `#` and is in
    // capitals. A field of the wrong type counts as left out: the last case gets black and 1.5,
    // the defaults of the kind, although the case before it added a pen of width 0.25.
    const Case cases[] = {
        {json::Value::object(), "pen", "000000", 1.5F},
        {json::Value::object({{"kind", "HIGHLIGHTER"}}), "highlighter", "FFFF00", 12},
        {json::Value::object({{"kind", "pencil"}, {"color", "#a1b2c3"}, {"width", 500}}), "pencil", "A1B2C3", 72},
        {json::Value::object({{"width", 0}}), "pen", "000000", 0.25F},
        {json::Value::object({{"width", "wide"}, {"color", 7}}), "pen", "000000", 1.5F},
    };
    // The cases share one session, so their order matters: a new pen goes to the end, with index
    // `i` and a gallery of `i + 1` pens.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.params.to_compact());
        const auto added = execute(session, "draw.addPen", c.params);
        ASSERT_TRUE(added) << added.error().message();
        const json::Value pen = *added->get("pen");
        EXPECT_EQ(*pen.get("kind"), json::Value(c.kind));
        EXPECT_EQ(*pen.get("color"), json::Value(c.color));
        EXPECT_FLOAT_EQ(static_cast<float>(*pen.get("width")->as_f64()), c.width);
        EXPECT_EQ(*added->get("index")->as_u64(), i);
        EXPECT_EQ(*added->get("pens")->as_u64(), i + 1);
        EXPECT_EQ(session.view.draw.mode, c.kind) << "the pen is picked up";
    }
    // Picking up a gallery pen also copies its colour and width into the tool of its kind. The two
    // plain pens added after the pencil don't disturb that.
    EXPECT_EQ(session.view.draw.pencil.color[0], 0xA1);
    EXPECT_FLOAT_EQ(session.view.draw.pencil.width, 72);
    // Here `pens` is the gallery itself, while the answer to `draw.addPen` has the number of pens
    // under the same name.
    EXPECT_EQ(*execute(session, "draw.select", json::Value::object())->get("pens")->as_array()->at(2).get("kind"),
              json::Value("pencil"));
    // A colour that is a string must parse, unlike the number 7 above, which was passed over.
    for (const auto& [params, error] : std::vector<std::pair<json::Value, std::string>>{
             {json::Value::object({{"kind", "brush"}}), "`kind` is pen, pencil or highlighter"},
             {json::Value::object({{"color", "red"}}), "`color` is RRGGBB"},
             {json::Value("pen"), R"(a pen is {"kind", "color", "width"})"},
         }) {
        const auto refused = execute(session, "draw.addPen", params);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().text(), error);
    }
    // The 25th pen is refused and changes nothing, not even the tool.
    while (session.view.draw.pens.size() < 24)
        ASSERT_TRUE(execute(session, "draw.addPen", json::Value::object({{"kind", "pencil"}})));
    // Set by hand, because the loop leaves the pencil picked up. Adding a default pen would switch
    // to "pen", so a refusal that came too late would show.
    session.view.draw.mode = "select";
    const auto full = execute(session, "draw.addPen", json::Value::object());
    ASSERT_FALSE(full);
    EXPECT_EQ(full.error().text(), "the pen gallery holds at most 24 pens");
    EXPECT_EQ(session.view.draw.mode, "select");
    EXPECT_EQ(session.view.draw.pens.size(), 24U);

    // A fraction is truncated; the pens after it move up; the tools are left alone.
    const auto removed = execute(session, "draw.removePen", json::Value::object({{"index", 1.9}}));
    // 1.9 is read as 1, the highlighter of the second case. The pencil moves from index 2 to 1,
    // and 23 pens are left.
    ASSERT_TRUE(removed);
    EXPECT_EQ(*removed->get("removed")->get("kind"), json::Value("highlighter"));
    EXPECT_EQ(*removed->get("pens")->as_u64(), 23U);
    EXPECT_EQ(session.view.draw.pens[1].kind, "pencil");
    EXPECT_EQ(session.view.draw.mode, "select");
    // A negative number and a string are answered like a missing index. 23 is a proper index but
    // one past the end, as the remaining pens are 0 to 22.
    for (const auto& [params, error] : std::vector<std::pair<json::Value, std::string>>{
             {json::Value::object({{"index", -1}}), "`index` (0-based) is required"},
             {json::Value::object({{"index", "1"}}), "`index` (0-based) is required"},
             {json::Value::object(), "`index` (0-based) is required"},
             {json::Value::object({{"index", 23}}), "no pen 23"},
         }) {
        const auto refused = execute(session, "draw.removePen", params);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().text(), error);
    }
    EXPECT_TRUE(session.undo_stack.empty());
}

}
}
