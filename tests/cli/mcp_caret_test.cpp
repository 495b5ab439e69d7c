// An agent on the headless MCP server moves the caret by lines and pages as a user at a window
// would: the session lays its document out when a move needs it.

#include "json/value.h"
#include "mcp/backend.h"
#include "mcp/tools.h"

#include <gtest/gtest.h>

#include <string>

using namespace calvera;

namespace {

json::Value body_pos(std::uint64_t block, std::uint64_t off)
{
    return json::Value::object({{"story", "body"}, {"path", json::Value::array({json::Value(block)})}, {"off", off}});
}

// The selection a caret command answered, read back from the tool's text.
json::Value executed(mcp::McpBackend& backend, std::string_view command)
{
    const auto result = mcp::call_tool(backend, "execute", json::Value::object({{"command", command}}));
    EXPECT_FALSE(result.is_error) << command << ": " << (result.content.empty() ? "" : result.content[0].text);
    if (result.is_error || result.content.empty())
        return json::Value();
    auto parsed = json::parse(result.content[0].text);
    return parsed ? *parsed : json::Value();
}

}

TEST(McpCaret, LineAndPageMovesWorkOnTheHeadlessSession)
{
    mcp::HeadlessBackend backend;
    for (const auto& [command, params] : {
             std::pair{"text.insert", json::Value::object({{"text", "alpha"}})},
             std::pair{"text.newParagraph", json::Value::object()},
             std::pair{"text.insert", json::Value::object({{"text", "beta"}})},
         }) {
        const auto done = mcp::call_tool(backend, "execute", json::Value::object({{"command", command}, {"params", params}}));
        ASSERT_FALSE(done.is_error) << command;
    }
    // Rendering a page first, as an agent looking at its work does, changes nothing for the moves.
    EXPECT_FALSE(mcp::call_tool(backend, "render_page", json::Value::object()).is_error);

    struct Step {
        std::string_view command;
        json::Value focus;
    };
    const Step steps[] = {
        {"caret.home", body_pos(1, 0)},
        {"caret.end", body_pos(1, 4)},
        {"caret.up", json::Value()},  // somewhere on the first line; fonts decide the offset
        {"caret.up", body_pos(0, 0)},  // no line above: the story's start
        {"caret.end", body_pos(0, 5)},
        {"caret.pageDown", json::Value()},
        {"caret.down", json::Value()},
        {"caret.down", body_pos(1, 4)},  // no line below: the story's end
        {"caret.pageUp", json::Value()},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.command));
        const json::Value selection = executed(backend, step.command);
        const json::Value* focus = selection.get("focus");
        ASSERT_NE(focus, nullptr);
        if (!step.focus.is_null()) {
            EXPECT_EQ(*focus, step.focus);
        }
    }
}
