/*
 * Runs view commands by id against a session and compares their JSON answers or error messages
 * with the exact text expected. run parses the parameters, hands them to execute and turns success
 * or failure into one string, so a single table of cases can cover both. Where rows share a
 * session, later ones can build on the state earlier ones left. What an answer does not show, such
 * as the column layout, requests to the interface or the modified flag, is checked on the session
 * itself.
 */
#include "engine/cmd/view/view.h"

#include "doc/construct.h"
#include "engine/executor.h"
#include "engine/session.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::engine {
namespace {

// Bad JSON is reported as a test failure, yet the caller goes on, with a default-constructed value
// as the parameters.
json::Value parse(std::string_view text)
{
    auto value = json::parse(text);
    EXPECT_TRUE(value.has_value()) << text;
    return value ? std::move(*value) : json::Value();
}

// The command's result as compact JSON, or "error: " and its message.
std::string run(Session& session, std::string_view id, std::string_view params = "{}")
{
    auto result = execute(session, id, parse(params));
    return result ? result->to_compact() : "error: " + result.error().message();
}

TEST(ViewCommands, ZoomPercentsFitsAndSteps)
{
    Session session = session_new(doc::new_document());
    struct Case {
        std::string_view id;
        std::string_view params;
        std::string_view answer;
    };
    // The order of the rows matters, as each starts from the zoom the last one left: "textWidth"
    // still shows 5.0 from the 500% row. A step is 10 points and is held within 10–500%, so 495
    // goes up to 5.0 and 12 goes down to 0.1, while a requested 9.9 is refused. The zoom is a
    // float printed as a double, which is why 10% reads 0.10000000149011612.
    const Case cases[] = {
        {"view.zoom", R"({"value":9.9})", "error: bad parameters: zoom must be 10–500%"},
        {"view.zoom", R"({"value":null})", "error: bad parameters: zoom percent or fit mode"},
        {"view.zoom", R"({"value":"half"})", "error: bad parameters: zoom percent or fit mode"},
        {"view.zoom", R"({"value":10})", R"({"fit":"","zoom":0.10000000149011612})"},
        {"view.zoom", R"({"value":500})", R"({"fit":"","zoom":5.0})"},
        {"view.zoom", R"({"value":"textWidth"})", R"({"fit":"textWidth","zoom":5.0})"},
        {"view.zoom100", "{}", R"({"fit":"","zoom":1.0})"},
        {"view.zoomIn", "{}", R"({"fit":"","zoom":1.100000023841858})"},
        {"view.zoom", R"({"value":495})", R"({"fit":"","zoom":4.949999809265137})"},
        {"view.zoomIn", "{}", R"({"fit":"","zoom":5.0})"},
        {"view.zoom", R"({"value":12})", R"({"fit":"","zoom":0.11999999731779099})"},
        {"view.zoomOut", "{}", R"({"fit":"","zoom":0.10000000149011612})"},
        {"view.pageWidth", "{}", R"({"fit":"pageWidth","zoom":0.10000000149011612})"},
        {"view.zoom", R"({"value":150})", R"({"fit":"","zoom":1.5})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + std::string(c.params));
        EXPECT_EQ(run(session, c.id, c.params), c.answer);
    }
    // After a fit to the page width, a percent empties the fit and keeps the single column.
    EXPECT_TRUE(session.view.fit.empty());
    EXPECT_FALSE(session.view.multiPage);
    EXPECT_TRUE(session.view.singleColumn);
    run(session, "view.multiplePages");
    EXPECT_TRUE(session.view.multiPage);
    EXPECT_FALSE(session.view.singleColumn);

    // Without a value the interface is asked to open the zoom dialog.
    session.interface_requests.clear();
    // A missing value is not the same as null, which the table above shows to be an error.
    run(session, "view.zoom");
    ASSERT_EQ(session.interface_requests.size(), 1u);
    EXPECT_EQ(session.interface_requests[0].to_compact(), R"({"open":"zoom"})");
}

TEST(ViewCommands, PlainViewZoomsByPresetSteps)
{
    Session session = session_new(doc::new_document());
    EXPECT_EQ(run(session, "view.plainView"), R"({"mode":"plain","readMode":false})");
    struct Case {
        float from;
        std::string_view id;
        float to;
    };
    // Plain view keeps its own zoom and moves along a list of presets, so 0.3 goes down to 0.25.
    // The ends, 0.25 and 5.0, hold. Each row sets its own start, so these rows do not depend on
    // their order.
    const Case cases[] = {
        {1.0f, "view.zoomIn", 1.1f}, {5.0f, "view.zoomIn", 5.0f}, {0.3f, "view.zoomOut", 0.25f},
        {0.25f, "view.zoomOut", 0.25f}, {0.9f, "view.zoomIn", 1.0f},
    };
    for (const auto& c : cases) {
        session.options.plainZoom = c.from;
        run(session, c.id);
        EXPECT_FLOAT_EQ(session.options.plainZoom, c.to) << c.from << " " << c.id;
    }
    session.options.plainZoom = 1;
    // Plain view takes a fit mode without an error but applies none: the zoom stays at 1.0 and the
    // fit is empty. The 20% below is raised to 25%, not refused.
    EXPECT_EQ(run(session, "view.zoom", R"({"value":"pageWidth"})"), R"({"fit":"","zoom":1.0})");
    EXPECT_EQ(run(session, "view.zoom", R"({"value":20})"), R"({"fit":"","zoom":0.25})");
    EXPECT_EQ(run(session, "view.zoom", R"({"value":true})"), "error: bad parameters: zoom percent");
    EXPECT_EQ(run(session, "view.plainColumn", R"({"value":"narrow"})"), R"({"value":"narrow"})");
    EXPECT_EQ(run(session, "view.plainColumn", R"({"value":"Narrow"})"),
              "error: bad parameters: plain column: full|comfortable|narrow");
    // The argument is a percentage, not the factor kept in plainZoom. 99.5 counts as already
    // standing at the preset 100, so the step up lands on 110.
    EXPECT_EQ(plain_zoom_step(1, 99.5), 110);
    EXPECT_EQ(plain_zoom_step(-1, 33.2), 25);
}

TEST(ViewCommands, TogglesModesAndReadingSettings)
{
    Session session = session_new(doc::new_document());
    // A boolean sets the state, so true twice stays true. The number 1 is no boolean and toggles
    // it, as a missing value does in the two calls after.
    EXPECT_EQ(run(session, "view.ruler", R"({"value":true})"), R"({"value":true})");
    EXPECT_EQ(run(session, "view.ruler", R"({"value":true})"), R"({"value":true})");
    EXPECT_EQ(run(session, "view.ruler", R"({"value":1})"), R"({"value":false})");
    EXPECT_EQ(run(session, "view.marks"), R"({"value":true})");
    EXPECT_EQ(run(session, "table.viewGridlines"), R"({"value":false})");

    // Read Mode starts from the document's reading settings; staying in it keeps them.
    session.reading.text_size = 1.2f;
    EXPECT_EQ(run(session, "view.readMode"), R"({"mode":"print","readMode":true})");
    EXPECT_FLOAT_EQ(session.reading.text_size, 1);
    // The command takes a percentage and the session stores a factor: 120 becomes 1.2.
    EXPECT_EQ(run(session, "view.readTextSize", R"({"value":120})"), R"({"percent":120.0})");
    run(session, "view.readMode");
    EXPECT_FLOAT_EQ(session.reading.text_size, 1.2f);

    struct Case {
        std::string_view id;
        std::string_view params;
        std::string_view answer;
    };
    // Read Mode is still on for these rows until view.outline leaves it. "HINDI" is answered in
    // lower case, and the row without a value reads that mode back, so it has to come after.
    // "auto" and "document" clear their settings to null.
    const Case cases[] = {
        {"view.readTextSize", R"({"value":74.9})", "error: bad parameters: reading text size must be 75–150%"},
        {"view.readTextSize", R"({"value":"100"})", "error: bad parameters: reading text size must be a percentage"},
        {"view.readColumnWidth", R"({"value":"wide"})", R"({"width":350.0})"},
        {"view.readColumnWidth", R"({"value":"auto"})", R"({"width":null})"},
        {"view.readColumnWidth", R"({"value":"huge"})",
         "error: bad parameters: column width must be auto, narrow, medium, wide, or page"},
        {"view.readLineSpacing", R"({"value":1.25})", R"({"spacing":1.25})"},
        {"view.readLineSpacing", R"({"value":"document"})", R"({"spacing":null})"},
        {"view.readLineSpacing", R"({"value":3})",
         "error: bad parameters: reading line spacing must be document, 1, 1.25, 1.5, or 2"},
        {"view.numeral", R"({"value":"HINDI"})", R"({"value":"hindi"})"},
        {"view.numeral", "{}", R"({"value":"hindi"})"},
        {"view.numeral", R"({"value":"roman"})", "error: bad parameters: numeral mode: arabic|hindi|context|system|stored"},
        {"view.outline", "{}", R"({"mode":"outline","readMode":false})"},
        {"view.printLayout", "{}", R"({"mode":"print","readMode":false})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + std::string(c.params));
        EXPECT_EQ(run(session, c.id, c.params), c.answer);
    }
    EXPECT_TRUE(run(session, "view.state").starts_with(R"({"accessibilityPane":false,)"));
    // None of the view changes above counts as an edit to the document.
    EXPECT_FALSE(session.modified);
    session.interface_requests.clear();
    run(session, "view.split");
    run(session, "view.newWindow");
    ASSERT_EQ(session.interface_requests.size(), 2u);
    EXPECT_EQ(session.interface_requests[0].to_compact(), R"({"toggle":"split"})");
    EXPECT_EQ(session.interface_requests[1].to_compact(), R"({"open":"newWindow"})");
}

TEST(ViewCommands, SavedZoomIsRestoredWithItsFit)
{
    Session session = session_new(doc::new_document());
    // A saved zoom is brought into range, not refused: 800% becomes 5.0. An unknown fit such as
    // "bestFit" is dropped, and the single column that "pageWidth" had set goes with it, while the
    // 75% given beside it still applies.
    apply_saved_zoom(session, 800, "pageWidth");
    EXPECT_FLOAT_EQ(session.view.zoom, 5);
    EXPECT_EQ(session.view.fit, "pageWidth");
    EXPECT_TRUE(session.view.singleColumn);
    apply_saved_zoom(session, 75, "bestFit");
    EXPECT_FLOAT_EQ(session.view.zoom, 0.75f);
    EXPECT_TRUE(session.view.fit.empty());
    EXPECT_FALSE(session.view.singleColumn);
}

}
}
