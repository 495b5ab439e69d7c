/*
 * Checks how each tool call is turned into backend calls and how the backend's replies become tool
 * results. A fake backend records every call as the method name followed by its compact JSON
 * parameters, and `scripted` supplies fixed replies, so no real document is involved. Most tests
 * go straight to call_tool, without the argument checks that the server makes first. The last one
 * asks a server for its tool catalogue and compares it with a golden file.
 */
#include "mcp/tools.h"

#include "fake_backend.h"
#include "mcp/server.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace calvera::mcp {
namespace {

using testing::FakeBackend;

// For JSON written in the tests themselves: a mistake in it is recorded as a failure and gives a
// null value, so the caller carries on.
json::Value parse(std::string_view text)
{
    auto value = json::parse(text);
    EXPECT_TRUE(value.has_value()) << text;
    return value ? *value : json::Value();
}

// Commands whose id begins with "fail" fail with their id; every picture and catalogue method has
// a fixed answer.
Result<json::Value> scripted(std::string_view method, const json::Value& params)
{
    // `command` is read without a check, so every engine.execute call has to carry one. batch
    // keeps to this by sending an empty string for an entry that has none.
    if (method == "engine.execute") {
        const std::string_view id = params.get("command")->str();
        if (id.starts_with("fail"))
            return tl::make_unexpected(Error::call("failed: " + std::string(id)));
        return json::Value::object({{"ran", id}});
    }
    // The bare string and the entry with a numeric `id` and a null label make the search cope with
    // odd catalogues. That last entry can still be found through its location, as the "paragraph"
    // query shows.
    if (method == "engine.commands")
        return parse(R"([{"id":"format.bold","label":"Bold","location":"Home › Font"},
                         {"id":"text.insert","label":"Type Text","location":"Editing"},
                         "stray", {"id":7,"label":null,"location":"Home › Paragraph"}])");
    // There is no height in this reply, so render_page has to report it as null. The empty `png`
    // of the screenshot reply below must turn into an error and not into an empty picture.
    if (method == "ui.render")
        return parse(R"({"png":"iVBORw0K","width":12,"pages":3})");
    if (method == "ui.screenshot")
        return parse(R"({"png":"","width":800,"height":600})");
    if (method == "document.inspect")
        return parse(R"({"blocks":[]})");
    // Methods without a reply of their own end here, which is how the table sees a backend error
    // arrive as the text of a failed tool result.
    return tl::make_unexpected(Error::call("`" + std::string(method) + "` needs the desktop app"));
}

// One tool call with the backend calls it must make, in order. An empty `calls` list means that
// the tool answers without reaching the backend.
struct ToolCase {
    std::string_view tool;
    std::string_view arguments;  // JSON; empty: no arguments (null)
    std::vector<std::string> calls;
    // When empty, the result is not compared and the case is only about the calls.
    std::string_view result;  // the compact JSON form of the tool result
};

// Since call_tool is used directly, arguments of the wrong type reach the tools here. Some fall
// back to a default, such as a template of 3 to "blank", while others are passed on as they are,
// such as a page of "2".
TEST(McpTools, TurnEachCallIntoTheBackendCallsOfItsTool)
{
    // With paragraphs set, "a\r\n\nb\n" splits at line feeds into "a\r", "", "b" and "". Empty
    // pieces insert nothing, but each of the three line feeds starts a paragraph, which makes five
    // calls, and the last reply becomes the result. An empty text makes no call and gives null.
    // For save_document the part after the last dot decides: "a.png.docx" is saved as a document,
    // while a path of just "png" is exported as a picture. A batch that stops early is an error in
    // compact JSON; with keepGoing it is a success in indented JSON, even if an entry failed.
    const ToolCase cases[] = {
        // list_commands: the query ignores letter case and looks at id, label and location
        {"list_commands", R"({"query":"BOLD"})", {"engine.commands {}"},
         R"({"content":[{"text":"[\n  {\n    \"id\": \"format.bold\",\n    \"label\": \"Bold\",\n    \"location\": \"Home › Font\"\n  }\n]","type":"text"}],"isError":false})"},
        {"list_commands", R"({"query":"paragraph"})", {"engine.commands {}"},
         R"({"content":[{"text":"[\n  {\n    \"id\": 7,\n    \"label\": null,\n    \"location\": \"Home › Paragraph\"\n  }\n]","type":"text"}],"isError":false})"},
        // execute
        {"execute", R"({"command":"format.bold"})", {R"(engine.execute {"command":"format.bold","params":{}})"},
         R"({"content":[{"text":"{\n  \"ran\": \"format.bold\"\n}","type":"text"}],"isError":false})"},
        {"execute", R"({"command":"para.style","params":[1]})", {R"(engine.execute {"command":"para.style","params":[1]})"},
         R"({"content":[{"text":"{\n  \"ran\": \"para.style\"\n}","type":"text"}],"isError":false})"},
        {"execute", R"({"command":"failHere"})", {R"(engine.execute {"command":"failHere","params":{}})"},
         R"({"content":[{"text":"failed: failHere","type":"text"}],"isError":true})"},
        {"execute", R"({"command":5})", {}, R"({"content":[{"text":"missing `command`","type":"text"}],"isError":true})"},
        {"execute", "", {}, R"({"content":[{"text":"missing `command`","type":"text"}],"isError":true})"},
        // batch: stops at the first failure unless keepGoing is true
        {"batch", R"({"commands":[{"command":"failOne"},{"command":"two"}]})",
         {R"(engine.execute {"command":"failOne","params":{}})"},
         R"({"content":[{"text":"[{\"command\":\"failOne\",\"error\":\"failed: failOne\",\"ok\":false}]","type":"text"}],"isError":true})"},
        {"batch", R"({"commands":[{"command":"failOne"},{"command":"two","params":{"a":1}}],"keepGoing":true})",
         {R"(engine.execute {"command":"failOne","params":{}})", R"(engine.execute {"command":"two","params":{"a":1}})"},
         R"({"content":[{"text":"[\n  {\n    \"command\": \"failOne\",\n    \"error\": \"failed: failOne\",\n    \"ok\": false\n  },\n  {\n    \"command\": \"two\",\n    \"ok\": true,\n    \"result\": {\n      \"ran\": \"two\"\n    }\n  }\n]","type":"text"}],"isError":false})"},
        {"batch", R"({"commands":[3,{"params":{"x":1}}],"keepGoing":"yes"})",
         {R"(engine.execute {"command":"","params":{}})", R"(engine.execute {"command":"","params":{"x":1}})"},
         R"({"content":[{"text":"[\n  {\n    \"command\": \"\",\n    \"ok\": true,\n    \"result\": {\n      \"ran\": \"\"\n    }\n  },\n  {\n    \"command\": \"\",\n    \"ok\": true,\n    \"result\": {\n      \"ran\": \"\"\n    }\n  }\n]","type":"text"}],"isError":false})"},
        {"batch", R"({"commands":{}})", {}, R"({"content":[{"text":"[]","type":"text"}],"isError":false})"},
        // new_document and open_document defaults
        {"new_document", "", {R"(engine.execute {"command":"file.new","params":{"template":"blank"}})"}, ""},
        {"new_document", R"({"template":""})", {R"(engine.execute {"command":"file.new","params":{"template":""}})"}, ""},
        {"new_document", R"({"template":3})", {R"(engine.execute {"command":"file.new","params":{"template":"blank"}})"}, ""},
        {"open_document", R"({"path":false})", {R"(engine.execute {"command":"file.open","params":{"path":""}})"}, ""},
        // save_document: a png path exports a picture of a page, whatever the letter case
        {"save_document", R"({"path":"out/Page.PNG"})",
         {R"(engine.execute {"command":"file.exportPng","params":{"path":"out/Page.PNG"}})"}, ""},
        {"save_document", R"({"path":"a.png.docx"})",
         {R"(engine.execute {"command":"file.save","params":{"path":"a.png.docx"}})"}, ""},
        {"save_document", R"({"path":"png"})", {R"(engine.execute {"command":"file.exportPng","params":{"path":"png"}})"}, ""},
        {"save_document", "", {R"(engine.execute {"command":"file.save","params":{}})"}, ""},
        {"save_document", R"({"path":1})", {R"(engine.execute {"command":"file.save","params":{}})"}, ""},
        // type_text: one insertion, or paragraphs split at line feeds
        {"type_text", R"({"text":"a\nb"})", {R"(engine.execute {"command":"text.insert","params":{"raw":true,"text":"a\nb"}})"},
         ""},
        {"type_text", R"({"text":""})", {R"(engine.execute {"command":"text.insert","params":{"raw":true,"text":""}})"}, ""},
        {"type_text", R"({"text":"a\nb","paragraphs":true})",
         {R"(engine.execute {"command":"text.insert","params":{"raw":true,"text":"a"}})",
          R"(engine.execute {"command":"text.newParagraph","params":{}})",
          R"(engine.execute {"command":"text.insert","params":{"raw":true,"text":"b"}})"},
         ""},
        {"type_text", R"({"text":"a\r\n\nb\n","paragraphs":true})",
         {R"(engine.execute {"command":"text.insert","params":{"raw":true,"text":"a\r"}})",
          R"(engine.execute {"command":"text.newParagraph","params":{}})",
          R"(engine.execute {"command":"text.newParagraph","params":{}})",
          R"(engine.execute {"command":"text.insert","params":{"raw":true,"text":"b"}})",
          R"(engine.execute {"command":"text.newParagraph","params":{}})"},
         R"({"content":[{"text":"{\n  \"ran\": \"text.newParagraph\"\n}","type":"text"}],"isError":false})"},
        {"type_text", R"({"text":"","paragraphs":true})", {}, R"({"content":[{"text":"null","type":"text"}],"isError":false})"},
        // select_text and the plain queries
        {"select_text", R"({"text":"Hello"})",
         {R"(engine.execute {"command":"select.text","params":{"occurrence":1,"text":"Hello"}})"}, ""},
        {"select_text", R"({"occurrence":"2"})",
         {R"(engine.execute {"command":"select.text","params":{"occurrence":"2","text":""}})"}, ""},
        {"get_text", R"({"ignored":1})", {R"(engine.execute {"command":"document.text","params":{}})"}, ""},
        {"inspect_document", "", {"document.inspect {}"},
         R"({"content":[{"text":"{\n  \"blocks\": []\n}","type":"text"}],"isError":false})"},
        // pictures
        {"render_page", "", {R"(ui.render {"page":1,"scale":1.0})"},
         R"({"content":[{"data":"iVBORw0K","mimeType":"image/png","type":"image"},{"text":"{\"height\":null,\"pages\":3,\"width\":12}","type":"text"}],"isError":false})"},
        {"render_page", R"({"page":"2","scale":3})", {R"(ui.render {"page":"2","scale":3})"}, ""},
        {"screenshot", "", {"ui.screenshot {}"},
         R"({"content":[{"text":"the reply carried no picture","type":"text"}],"isError":true})"},
        // the desktop's methods
        {"parity", "", {"ui.parity {}"}, R"({"content":[{"text":"`ui.parity` needs the desktop app","type":"text"}],"isError":true})"},
        {"click", R"({"x":1,"y":2})", {R"(ui.click {"x":1,"y":2})"}, ""},
        {"key", "", {"ui.key null"}, ""},
        {"ui_inspect", "[]", {"ui.inspect {}"}, ""},
        {"Execute", R"({"command":"format.bold"})", {},
         R"({"content":[{"text":"unknown tool `Execute`","type":"text"}],"isError":true})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tool) + " " + std::string(c.arguments));
        // A new backend for each case, so that `calls` holds nothing from the case before.
        FakeBackend backend(scripted);
        const json::Value arguments = c.arguments.empty() ? json::Value() : parse(c.arguments);
        const ToolResult result = call_tool(backend, c.tool, arguments);
        EXPECT_EQ(backend.calls, c.calls);
        if (!c.result.empty()) {
            EXPECT_EQ(tool_result_json(result).to_compact(), c.result);
        }
    }
}

// "a\nb" needs three calls: insert, new paragraph, insert. The second one fails, so "b" is never
// sent and two calls are recorded. The text already inserted is not taken back by a further call,
// and the backend's message comes through unchanged.
TEST(McpTools, TypeTextStopsAtTheFirstFailingCall)
{
    FakeBackend backend([](std::string_view, const json::Value& params) -> Result<json::Value> {
        if (params.get("command")->str() == "text.newParagraph")
            return tl::make_unexpected(Error::call("not available: protected"));
        return json::Value::object();
    });
    const ToolResult result = call_tool(backend, "type_text", parse(R"({"text":"a\nb","paragraphs":true})"));
    EXPECT_EQ(result, error_result("not available: protected"));
    EXPECT_EQ(backend.calls.size(), 2u);
}

// Without a query the reply is passed on whole, including the bare string that a search would
// leave out. The expected value comes from calling `scripted` directly, so it follows any change
// to the catalogue there.
TEST(McpTools, ListCommandsGivesTheWholeCatalogueWithoutQuery)
{
    FakeBackend backend(scripted);
    const ToolResult all = call_tool(backend, "list_commands", json::Value());
    EXPECT_EQ(all, json_result(*scripted("engine.commands", json::Value())));
    const ToolResult upper = call_tool(backend, "list_commands", parse(R"({"query":"TEXT"})"));
    const ToolResult lower = call_tool(backend, "list_commands", parse(R"({"query":"text"})"));
    EXPECT_EQ(upper, lower);
    // A catalogue that is not an array comes back unchanged.
    FakeBackend odd([](std::string_view, const json::Value&) -> Result<json::Value> { return json::Value("x"); });
    EXPECT_EQ(call_tool(odd, "list_commands", parse(R"({"query":"a"})")), json_result(json::Value("x")));
}

// A missing file gives an empty string, which the golden file test catches with its own check
// before it compares anything.
std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// CALVERA_UPDATE_GOLDEN=1 rewrites the file from the program, for a reviewer to read in the diff.
TEST(McpTools, ListTheCatalogueAsTheGoldenFileHasIt)
{
    // The path starts at the source folder set at build time, so the test doesn't depend on the
    // folder it is run from.
    const std::string path = std::string(CALVERA_SOURCE_DIR) + "/tests/data/mcp/tools-list.json";
    McpServer server(std::make_unique<FakeBackend>());
    const auto line = server.handle_line(R"({"id":1,"method":"tools/list"})");
    ASSERT_TRUE(line.has_value());
    const json::Value response = parse(*line);
    const json::Value* result = response.get("result");
    ASSERT_NE(result, nullptr);
    // Only the exact value 1 rewrites the file; unset, empty or any other value leaves it alone.
    // The comparison below still runs after a rewrite and then reads back what was just written.
    if (const char* update = std::getenv("CALVERA_UPDATE_GOLDEN"); update && std::string_view(update) == "1") {
        // The unnamed stream is closed at the end of this statement, so the text is in the file
        // before read_file opens it.
        std::ofstream(path, std::ios::binary) << result->to_pretty() << "\n";
    }
    const std::string golden = read_file(path);
    ASSERT_FALSE(golden.empty()) << path;
    // The added line feed matches the one written after to_pretty() when the file is rewritten.
    EXPECT_EQ(result->to_pretty() + "\n", golden);
    // After a rewrite the comparison above can't notice a lost tool, but this count still does. It
    // has to be changed by hand when a tool is added or removed.
    EXPECT_EQ(result->get("tools")->as_array()->size(), 16u);
}

}
}
