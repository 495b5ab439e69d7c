#include "engine/cmd/objects/ink_tools.h"

#include "doc/construct.h"
#include "engine/executor.h"
#include "engine/selection.h"
#include "engine/session.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::engine {
namespace {

TEST(InkTools, PensSwitchesAndHiddenInk)
{
    Session session = session_new(doc::document_from_plain_text("ink"));
    auto run = [&](std::string_view id, const json::Value& params) {
        auto result = execute(session, id, params);
        EXPECT_TRUE(result) << id << ": " << (result ? std::string() : result.error().message());
        return result ? *result : json::Value();
    };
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

    EXPECT_EQ(*run("draw.inkToShape", json::Value::object()).get("value"), json::Value(true));
    EXPECT_EQ(*run("draw.inkToShape", json::Value::object({{"value", "yes"}})).get("value"), json::Value(false));
    EXPECT_EQ(*run("review.hideInk", json::Value::object()).get("value"), json::Value(true));
    EXPECT_TRUE(session.view.hideInk);
    EXPECT_EQ(*run("review.hideInk", json::Value::object({{"value", true}})).get("value"), json::Value(true));
    EXPECT_TRUE(session.undo_stack.empty()) << "the tools change no document";
}

}
}
