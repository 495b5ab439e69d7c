/*
 * Compares the "view" object of ui.inspect replies with the expected keys and values, on a fresh
 * session and then after two view.zoom commands. Each reading is a copy taken at that moment, so
 * an earlier one does not follow later commands.
 */
#include "control_dispatch_fixtures.h"

#include "doc/construct.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace calvera::ui {
namespace {

using namespace control_dispatch_fixtures;

// The state reply's view: every key of the record, nested ones included (objects keep their keys
// sorted, so the record's own order is not what is compared).
TEST(ControlDispatch, TheStateReplyWritesTheWholeView)
{
    Dispatcher d;
    // Returns a copy because the report dies with the call. A missing result or view gives a null
    // value, which the assertion on the fresh view catches before anything is read from it.
    auto view = [&] {
        const json::Value report = d.call("ui.inspect");
        const json::Value* written = report.get("result") ? report.get("result")->get("view") : nullptr;
        return written ? *written : json::Value();
    };
    // The whole list is compared, so a key added to or dropped from the view fails the test until
    // this list agrees.
    std::vector<std::string_view> keys = {
        "zoom", "mode", "readMode", "focusMode", "marks", "ruler", "gridlines", "tableGridlines", "navPane",
        "stylesPane", "styleInspector", "commentsPane", "clipboardPane", "smartArtPane", "accessibilityPane",
        "altTextPane", "multiPage", "singleColumn", "fit", "webWidth", "darkMode", "showMarkup", "trackChangesPane",
        "proofing", "numeral", "hideInk", "draw", "fieldCodes", "hideWhiteSpace", "outline", "designMode",
        "fullScreen"};
    std::sort(keys.begin(), keys.end());
    const json::Value fresh = view();
    ASSERT_TRUE(fresh.as_object()) << fresh.to_compact();
    std::vector<std::string_view> written;
    // The collected names point into "fresh", which therefore has to outlive them.
    for (const auto& [key, value] : *fresh.as_object())
        written.push_back(key);
    EXPECT_EQ(written, keys);

    struct Expect {
        std::string_view key;
        std::string_view compact;
    };
    // Values are compared as compact text, which also tells the number types apart: a zoom written
    // as 1 instead of 1.0 would fail.
    const Expect fresh_values[] = {
        {"zoom", "1.0"},          {"mode", R"("print")"},    {"ruler", "true"},           {"tableGridlines", "true"},
        {"multiPage", "false"},   {"singleColumn", "false"}, {"fit", R"("")"},            {"webWidth", "800.0"},
        {"showMarkup", "true"},   {"proofing", "true"},      {"numeral", R"("arabic")"},  {"marks", "false"},
        {"outline", R"({"collapsed":[],"firstLineOnly":false,"hideFormatting":false,"showLevel":0})"},
    };
    for (const Expect& e : fresh_values)
        EXPECT_EQ(fresh.get(e.key)->to_compact(), e.compact) << e.key;
    const json::Value* draw = fresh.get("draw");
    // Checks the pointer first, since the loop below dereferences both it and the object.
    ASSERT_TRUE(draw && draw->as_object());
    std::vector<std::string_view> draw_keys;
    for (const auto& [key, value] : *draw->as_object())
        draw_keys.push_back(key);
    // Written in sorted order by hand, unlike the longer list above, because that is how the
    // object yields its keys.
    EXPECT_EQ(draw_keys, (std::vector<std::string_view>{"highlighter", "inkToShape", "mode", "pen", "pencil", "pens"}));
    EXPECT_EQ(draw->get("mode")->to_compact(), R"("select")");

    // Fitting the page width shows one column; a plain percentage clears the fit again.
    ASSERT_EQ(d.call("engine.execute", params(R"({"command": "view.zoom", "params": {"value": "pageWidth"}})"))
                  .get("ok")->as_bool(),
              true);
    // Read after the command has run; "fresh" still holds the values from before it.
    const json::Value fitted = view();
    EXPECT_EQ(fitted.get("fit")->to_compact(), R"("pageWidth")");
    EXPECT_EQ(fitted.get("singleColumn")->to_compact(), "true");
    EXPECT_EQ(fitted.get("multiPage")->to_compact(), "false");
    ASSERT_EQ(d.call("engine.execute", params(R"({"command": "view.zoom", "params": {"value": 150}})"))
                  .get("ok")->as_bool(),
              true);
    // The command takes a percentage while the view keeps a factor, so 150 becomes 1.5. Each
    // view() call sends a new request, and its temporary lives until the end of the check that
    // uses it.
    EXPECT_EQ(view().get("zoom")->to_compact(), "1.5");
    EXPECT_EQ(view().get("fit")->to_compact(), R"("")");
}

}
}
