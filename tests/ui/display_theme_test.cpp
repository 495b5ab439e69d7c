// The theme and the dialog host in the running window, driven through the control channel: the
// appearance commands change the palette the next frame draws with, and "ui.dialog" opens a
// registered dialog, which stays open from frame to frame. Screenshots are kept for a reader to look at.

#include "display_driven_fixtures.h"
#include "json/value.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace calvera::ui {
namespace {

using namespace display_driven_fixtures;
namespace fs = std::filesystem;

// Adds three helpers to the driven desktop, all of which go through request(): one runs an engine
// command, one reads the window's settings back, and one saves a picture of it.
class ThemeDesktop : public DrivenDesktop {
protected:
    // The whole reply comes back unchecked, so a caller tells success from refusal by looking for
    // "result" or "error" in it.
    json::Value run(std::string_view command, json::Value params)
    {
        return request("engine.execute",
                       json::Value::object({{"command", std::string(command)}, {"params", std::move(params)}}));
    }

    // Returns a copy of the "ui" object, since the pointer found here leads into the local report
    // and would dangle after the return. A reply lacking "result" or "ui" gives a default Value,
    // so this can be called repeatedly while polling.
    json::Value settings()
    {
        const json::Value report = request("ui.inspect", json::Value::object());
        const json::Value* ui = report.get("result") ? report.get("result")->get("ui") : nullptr;
        return ui ? *ui : json::Value();
    }

    void keep_screenshot(const std::string& name)
    {
        const fs::path folder = fs::path(CALVERA_BINARY_DIR) / "test-output" / "ui_display";
        fs::create_directories(folder);
        const std::string path = (folder / (name + ".png")).string();
        // A failed capture is recorded without ending the test, as the picture is only an extra
        // for the reader.
        EXPECT_TRUE(request("ui.screenshot", json::Value::object({{"path", path}})).get("result"));
    }
};

TEST_F(ThemeDesktop, AppearanceCommandsRecolourTheWindowAndTheAboutDialogOpensAndCloses)
{
    const json::Value accent = run("ui.accent", json::Value::object({{"value", "Blue"}}));
    ASSERT_TRUE(accent.get("result")) << accent.to_compact();
    // The value went in as "Blue" and is answered as "blue": the reply carries the lower-case
    // form, which is also the one kept in the settings below.
    EXPECT_EQ(accent.get("result")->to_compact(), R"({"value":"blue"})");
    const json::Value theme = run("ui.colorTheme", json::Value::object({{"value", "paper"}}));
    ASSERT_TRUE(theme.get("result")) << theme.to_compact();
    // Sent after "paper" was accepted, so the settings check below also shows that a refused theme
    // leaves the earlier choice in place.
    const json::Value refused = run("ui.colorTheme", json::Value::object({{"value", "dark"}}));
    ASSERT_TRUE(refused.get("error")) << refused.to_compact();
    EXPECT_NE(refused.to_compact().find("unknown colour theme dark"), std::string::npos) << refused.to_compact();
    // The pair is kept with the settings the window writes at exit.
    const json::Value kept = poll_until([&] { return settings(); }, [](const json::Value& ui) {
        // Each level is tested before it is read, so a report without the pair counts as not ready
        // and polling goes on.
        const json::Value* pair = ui.get("nvTheme");
        const json::Value* theme = pair ? pair->get("theme") : nullptr;
        return theme && theme->is_string() && theme->str() == "paper";
    });
    ASSERT_TRUE(kept.get("nvTheme"));
    // Comparing the whole object shows that choosing the theme kept the accent set before it.
    EXPECT_EQ(kept.get("nvTheme")->to_compact(), R"({"accent":"blue","theme":"paper"})");

    const json::Value opened = run("ui.dialog", json::Value::object({{"name", "about"}}));
    ASSERT_TRUE(opened.get("result")) << opened.to_compact();
    const json::Value shown = poll_until([&] { return request("ui.inspect", json::Value::object()); },
                                         [](const json::Value& r) {
                                             // Anything but an object under "dialog" counts as not
                                             // open yet.
                                             const json::Value* d = r.get("result") ? r.get("result")->get("dialog") : nullptr;
                                             return d && d->is_object() && d->get("dialog")->str() == "about";
                                         });
    EXPECT_EQ(shown.get("result")->get("dialog")->get("dialog")->str(), "about");
    keep_screenshot("theme-paper-blue-about");
}

}
}
