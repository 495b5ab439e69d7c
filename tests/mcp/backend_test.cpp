/*
 * Drives a HeadlessBackend through its `call` entry point and through `call_tool`, and compares
 * the JSON, error text or files that result with what is expected. Tests that need a backend build
 * their own, and the calls within one test share its session, so text inserted by one call is read
 * back by later ones. Page pictures are checked twice: once drawn by the backend itself, and once
 * with a replacement renderer that records the index and scale a request was turned into. The size
 * and base64 helpers behind those pictures are tested directly.
 */
#include "mcp/backend.h"
#include "base/base64.h"

#include "engine/command_table.h"
#include "mcp/tools.h"
#include "process.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace calvera::mcp {
namespace {

// A literal that does not parse fails the test here, yet a default Value is still returned, so the
// caller goes on without dereferencing an empty result.
json::Value parse(std::string_view text)
{
    auto value = json::parse(text);
    EXPECT_TRUE(value.has_value()) << text;
    return value ? *value : json::Value();
}

// Folds both outcomes into one string so that a table row can expect either: a result becomes its
// compact JSON, a failure becomes "error: " and the message.
std::string call_text(McpBackend& backend, std::string_view method, std::string_view params)
{
    auto result = backend.call(method, parse(params));
    return result ? result->to_compact() : "error: " + result.error().message();
}

TEST(HeadlessBackend, ServesTheMethodsOfItsSession)
{
    HeadlessBackend backend;
    EXPECT_FALSE(backend.is_app());
    EXPECT_EQ(backend.describe(), "headless session (no window)");
    struct Case {
        std::string_view method;
        std::string_view params;
        std::string_view answer;
    };
    // Row order matters because the rows share one session. The `text.insert` without `text` is
    // refused and inserts nothing, so the later one that types "ab" leaves the caret at offset 2,
    // and the two rows after it read "ab" back.
    const Case cases[] = {
        {"ui.click", R"({"x":1,"y":2})",
         "error: `ui.click` needs the desktop app: start `calvera --control 7981` and run `calvera-cli mcp --connect "
         "127.0.0.1:7981`"},
        {"ui.screenshot", "{}",
         "error: `ui.screenshot` needs the desktop app: start `calvera --control 7981` and run `calvera-cli mcp "
         "--connect 127.0.0.1:7981`"},
        {"command", R"({"command":7})", "error: missing `command`"},
        {"engine.execute", "[]", "error: missing `command`"},
        {"engine.execute", R"({"command":"no.such"})", "error: unknown command `no.such`"},
        {"engine.execute", R"({"command":"text.insert"})", "error: bad parameters: `text` (string) is required"},
        {"command", R"({"command":"text.insert","params":{"text":"ab"}})",
         R"({"anchor":{"off":2,"path":[0],"story":"body"},"focus":{"off":2,"path":[0],"story":"body"}})"},
        {"engine.execute", R"({"command":"document.text","params":null})", R"({"text":"ab"})"},
        {"document.text", "{}", R"({"text":"ab"})"},
        {"ui.parity", "{}", "error: not available: ui.parity: the feature parity report is not part of the program yet"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + std::string(c.params));
        EXPECT_EQ(call_text(backend, c.method, c.params), c.answer);
    }
    // The structure report is the engine's own, of the session the calls above typed into.
    EXPECT_TRUE(call_text(backend, "document.inspect", R"({"text":false})")
                    .starts_with(R"({"blocks":[{"index":0,"len":2,"style":"Normal","type":"paragraph"}],)"));
}

TEST(HeadlessBackend, DrawsThePagesOfItsSession)
{
    HeadlessBackend backend;
    // The expected size is read from the session's own section, so the test does not depend on
    // which page size a new document starts with.
    const float width = backend.session().document.lastSection.pageW;
    const float height = backend.session().document.lastSection.pageH;
    struct Case {
        std::string_view method;
        std::string_view params;
        double scale;
    };
    // Page 0 and page 1 are both served although the document has a single page, and a scale of
    // 100 must give the picture size of scale 4.
    const Case cases[] = {
        {"ui.render", "{}", 1.0},
        {"render.page", R"({"page":0,"scale":0.5})", 0.5},
        {"ui.render", R"({"page":1,"scale":100})", 4.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + std::string(c.params));
        auto params = json::parse(c.params);
        ASSERT_TRUE(params);
        const auto answer = backend.call(c.method, *params);
        ASSERT_TRUE(answer) << answer.error().message();
        EXPECT_EQ(answer->get("pages")->u64(), 1U);
        EXPECT_EQ(answer->get("width")->u64(), render_pixels(width, c.scale));
        EXPECT_EQ(answer->get("height")->u64(), render_pixels(height, c.scale));
        // Base64 of the PNG signature.
        EXPECT_TRUE(answer->get("png")->str().starts_with("iVBORw0KGgo"));
    }
    // Unlike the scale, a page number past the end is not pulled back into range: page 3 of one
    // page is an error.
    EXPECT_EQ(call_text(backend, "ui.render", R"({"page":3})"), "error: no page 3");
}

TEST(HeadlessBackend, ListsTheCommandTableInOrder)
{
    HeadlessBackend backend;
    auto catalogue = backend.call("engine.commands", json::Value::object());
    ASSERT_TRUE(catalogue.has_value());
    // Expectations come from the session's own table, so adding a command needs no edit here.
    const auto& specs = backend.session().commands->specs;
    ASSERT_EQ(catalogue->as_array()->size(), specs.size());
    const json::Value& first = catalogue->as_array()->front();
    EXPECT_EQ(first.get("id")->str(), specs.front().id);
    // The lookup is tested before its type, so a missing member fails with the key's name instead
    // of dereferencing null.
    for (const auto key : {"id", "label", "location", "shortcut", "params"})
        EXPECT_TRUE(first.get(key) && first.get(key)->is_string()) << key;
    EXPECT_TRUE(first.get("mutates")->is_bool());
}

// What the rasteriser was asked for, in place of one.
struct RenderRequest {
    std::uint64_t index = 0;
    double scale = 0;
};
// Kept at namespace scope so that the test can read what `fake_renderer`, a plain function without
// captures, was given.
RenderRequest g_request;

// Behaves like a document of two pages counted from 0. The request is stored before the range
// check, and the error counts from 1: index 2 gives "no page 3".
Result<RenderedPage> fake_renderer(engine::Session&, std::uint64_t index, double scale)
{
    g_request = {index, scale};
    if (index >= 2)
        return tl::make_unexpected(Error::call("no page " + std::to_string(index + 1)));
    // Width, height and page count all differ, so swapping two of them in the reply would show.
    // The four bytes are what the test expects back as "iVBORw==".
    return RenderedPage{{0x89, 'P', 'N', 'G'}, 612, 792, 2};
}

TEST(HeadlessBackend, ReadsPageAndScaleOfARenderLikeThePictureExport)
{
    HeadlessBackend backend;
    backend.set_page_renderer(fake_renderer);
    struct Case {
        std::string_view params;
        std::uint64_t index;
        double scale;
    };
    // Requests count pages from 1 and the renderer from 0, so page 2 arrives as index 1, and so
    // does 2.0. Zero, negative and text values give the first page. Scale is held between 0.1 and
    // 4, and a scale given as text counts as 1.
    const Case cases[] = {
        {"{}", 0, 1.0},           {"[]", 0, 1.0},
        {R"({"page":0})", 0, 1.0}, {R"({"page":2,"scale":2.5})", 1, 2.5},
        {R"({"page":2.0})", 1, 1.0}, {R"({"page":1.5})", 0, 1.0},
        {R"({"page":-2})", 0, 1.0}, {R"({"page":"2"})", 0, 1.0},
        {R"({"scale":100})", 0, 4.0}, {R"({"scale":0})", 0, 0.1},
        {R"({"scale":"2"})", 0, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params);
        // Clears what the previous row left. No row expects scale 0, so a call that never reached
        // the renderer fails even where index 0 is expected.
        g_request = {};
        EXPECT_EQ(call_text(backend, "ui.render", c.params), R"({"height":792,"pages":2,"png":"iVBORw==","width":612})");
        EXPECT_EQ(g_request.index, c.index);
        EXPECT_DOUBLE_EQ(g_request.scale, c.scale);
    }
    EXPECT_EQ(call_text(backend, "ui.render", R"({"page":3})"), "error: no page 3");
}

TEST(HeadlessBackend, SizesPagePicturesInWholePixelsWithinTheCap)
{
    // Sizes round up, so a partly covered pixel is kept: 612.2 gives 613, and 595.28 at 0.1 is
    // 59.528 and gives 60. A zero length still gives one pixel, and a huge one stops at the cap.
    EXPECT_EQ(render_pixels(612, 1.0), 612u);
    EXPECT_EQ(render_pixels(612.2, 1.0), 613u);
    EXPECT_EQ(render_pixels(595.28, 0.1), 60u);
    EXPECT_EQ(render_pixels(0, 1.0), 1u);
    EXPECT_EQ(render_pixels(1e12, 4.0), kMaxRenderPixels);
}

TEST(HeadlessBackend, EncodesPicturesAsPaddedBase64)
{
    // The rows cover each remainder of the length divided by three: one byte left over pads with
    // two signs, two bytes with one, none with nothing.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"\xff\xfe\xfd", "//79"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(base::base64_encode(std::vector<std::uint8_t>(bytes.begin(), bytes.end())), text);
}

TEST(HeadlessBackend, ConfinesEachCallToItsPolicy)
{
    testing::TempFolder inside;
    testing::TempFolder outside;
    auto policy = engine::FileAccessPolicy::from_roots(inside.path(), inside.path());
    ASSERT_TRUE(policy.has_value());
    HeadlessBackend backend;
    backend.set_access_policy(*policy);
    // With the policy set, a call that names no path must still succeed.
    ASSERT_TRUE(backend.call("text.insert", parse(R"({"text":"kept"})")).has_value());

    const std::string refused = outside.path() + "/out.docx";
    const ToolResult denied = call_tool(backend, "save_document", json::Value::object({{"path", refused}}));
    // The message shows the root in canonical form but the path as it was given, so the expected
    // text resolves links in the root alone.
    EXPECT_EQ(denied, error_result("automation path rejected: outside the write root " +
                                   std::filesystem::canonical(inside.path()).string() + ": " + refused));
    // Being refused is not enough: nothing may have been created at the path either.
    EXPECT_FALSE(std::filesystem::exists(refused));

    const std::string granted = inside.path() + "/out.docx";
    const ToolResult saved = call_tool(backend, "save_document", json::Value::object({{"path", granted}}));
    EXPECT_FALSE(saved.is_error) << saved.content.front().text;
    EXPECT_TRUE(std::filesystem::exists(granted));

    // The scope ends with the call: this thread is unconfined again.
    EXPECT_EQ(engine::current_file_access_policy(), nullptr);
}

}
}
