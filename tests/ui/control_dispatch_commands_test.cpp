/*
 * Sends requests through Dispatcher to control_dispatch and compares the JSON replies, with no
 * socket or window involved. The first test covers refusals, which give a fixed error text and
 * queue no input. The second walks one session from untouched to closing, so its order matters:
 * the inserted text makes the document dirty, and the refused closes and the question at quitting
 * depend on that.
 */
#include "control_dispatch_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace calvera::ui {
namespace {

using namespace control_dispatch_fixtures;

TEST(ControlDispatch, ParameterErrors)
{
    Dispatcher d;
    auto error = [](std::string_view text) { return json::Value::object({{"ok", false}, {"error", text}}); };
    // Method, params as JSON text, expected error. A member of the wrong type, such as "x": "1",
    // counts as missing, and so do params that are an array or null. Of the two ui.clickText rows,
    // the one without x/y gets the coordinate error and the one with both gets the page error.
    const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
        {"ui.move", R"({"x": 1})", "bad parameters: missing x/y"},
        {"ui.click", R"({"x": "1", "y": 2})", "bad parameters: missing x/y"},
        {"ui.press", R"([1, 2])", "bad parameters: missing x/y"},
        {"ui.wheel", R"(null)", "bad parameters: missing x/y"},
        {"ui.drag", R"({"x": 1, "y": 2, "toX": 3})", "bad parameters: missing x/y/toX/toY"},
        {"ui.resize", R"({"width": 100})", "bad parameters: missing width/height"},
        {"ui.text", R"({"text": 5})", "bad parameters: missing text"},
        {"ui.key", R"({"key": "nope"})", "bad parameters: unknown key"},
        {"ui.key", R"({})", "bad parameters: unknown key"},
        {"ui.clickText", R"({"x": 1, "y": 2})", "page not on screen"},
        {"ui.clickText", R"({"page": 0})", "bad parameters: missing x/y"},
        {"engine.execute", R"({"id": 5})", "missing `command`"},
        {"command", R"("text.insert")", "missing `command`"},
    };
    for (const auto& [method, p, text] : cases) {
        EXPECT_EQ(d.call(method, params(p)), error(text)) << method << " " << p;
        // The rows share one dispatcher, so an event left behind by one refusal would fail the
        // later rows too.
        EXPECT_TRUE(d.state.control_input_queue.empty()) << method;
    }
}

TEST(ControlDispatch, CommandsReachTheSession)
{
    Dispatcher d;
    EXPECT_EQ(d.call("ui.inspect", json::Value(3)).get("result")->get("dirty")->as_bool(), false);
    const json::Value inserted =
        d.call("engine.execute", params(R"({"command": "text.insert", "params": {"text": "مرحبا Hello"}})"));
    EXPECT_EQ(inserted.get("ok")->as_bool(), true) << inserted.to_compact();
    EXPECT_EQ(d.call("document.text").get("result")->get("text")->as_string(), "مرحبا Hello");
    // The reply is a temporary, so its result is copied out within the same expression; a pointer
    // kept from get() would dangle afterwards.
    const json::Value report = d.call("ui.inspect").get("result") ? *d.call("ui.inspect").get("result") : json::Value();
    EXPECT_EQ(report.get("dirty")->as_bool(), true);
    EXPECT_EQ(report.get("title")->as_string(), "Document1");
    EXPECT_TRUE(report.get("canvasRect")->is_null());
    EXPECT_EQ(report.get("window")->to_compact(), "[1440.0,920.0]");
    EXPECT_EQ(report.get("view")->get("mode")->as_string(), "print");

    // The unsaved-changes guard reads "force" from the params the command gets.
    const std::string guard =
        "the document has unsaved changes: save it first, or pass {\"force\": true} to discard them and close";
    EXPECT_EQ(d.call("file.close").get("error")->as_string(), guard);
    // Only a JSON true forces the close; the string "yes" does not count.
    EXPECT_EQ(d.call("file.close", params(R"({"force": "yes"})")).get("error")->as_string(), guard);
    // Here "force" sits beside "command" rather than in a nested "params" object, so file.close
    // does not get it.
    EXPECT_EQ(d.call("command", params(R"({"command": "file.close", "force": true})")).get("error")->as_string(), guard);

    const json::Value listed = d.call("engine.commands", params(R"({"search": "TEXT.INS"})"));
    ASSERT_TRUE(listed.get("result")->as_array());
    EXPECT_FALSE(listed.get("result")->as_array()->empty());
    for (const json::Value& record : *listed.get("result")->as_array())
        EXPECT_TRUE(record.get("enabled")->is_bool());

    // Quitting with unsaved words asks about them before the window may close.
    EXPECT_EQ(d.call("app.quit", json::Value(1)).get("result")->to_compact(), R"({"pending":"saveChanges"})");
    EXPECT_FALSE(d.state.close.may_close_window);
    // The answer completes the quit that was left pending above, and only then does
    // may_close_window turn true.
    EXPECT_EQ(d.call("ui.saveChanges", params(R"({"answer": "dontSave"})")).get("result")->to_compact(),
              R"({"done":true})");
    EXPECT_TRUE(d.state.close.may_close_window);
}

}
}
