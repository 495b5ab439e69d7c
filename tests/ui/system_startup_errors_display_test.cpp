// Documents on the command line that cannot be opened: the program starts all the same and tells
// about each one in turn, in its start-up error window.

#include "system_fixtures.h"
#include "xvfb.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace calvera::ui {
namespace {

namespace fs = std::filesystem;
using system_fixtures::Instance;
using system_fixtures::ok;
using system_fixtures::poll_until;

// The widget record of that id, none when it is not drawn.
std::optional<json::Value> widget(Instance& program, std::string_view id)
{
    const json::Value report = program.call("ui.inspect", json::Value::object({{"widgets", true}}));
    const json::Value* result = report.get("result");
    const json::Value* widgets = result ? result->get("widgets") : nullptr;
    if (!widgets || !widgets->is_array())
        return std::nullopt;
    for (const json::Value& w : *widgets->as_array()) {
        if (w.get("id") && w.get("id")->is_string() && w.get("id")->str() == id)
            return w;
    }
    return std::nullopt;
}

// The texts the last frame drew.
std::vector<std::string> drawn_texts(Instance& program)
{
    const json::Value report = program.call("ui.inspect", json::Value::object({{"texts", true}}));
    const json::Value* result = report.get("result");
    const json::Value* texts = result ? result->get("texts") : nullptr;
    std::vector<std::string> out;
    if (texts && texts->is_array()) {
        for (const json::Value& t : *texts->as_array())
            out.emplace_back(t.str());
    }
    return out;
}

TEST(SystemStartUp, EveryDocumentThatCannotOpenIsShownInTurn)
{
    testing::VirtualDisplay xvfb;
    if (xvfb.display().empty())
        GTEST_SKIP() << "no virtual display: " << xvfb.problem();
    const fs::path scratch = fs::temp_directory_path() / ("calvera-startup-" + std::to_string(::getpid()));
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    const fs::path damaged = scratch / "damaged.docx";
    std::ofstream(damaged) << "not a zip";
    {
        Instance program(xvfb.display(), scratch / "home", {},
                         {(scratch / "missing.docx").string(), damaged.string()});
        ASSERT_EQ(program.start(), "");
        auto drawn = [&] { return json::Value(widget(program, "startup_open_error.ok").has_value()); };
        (void)poll_until(drawn, [](const json::Value& v) { return v.as_bool() == true; });
        // The window sizes itself to its message a frame later and moves its button with it, so a
        // click waits until the button stands still.
        auto settled_button = [&] {
            std::optional<json::Value> last;
            auto still = [&] {
                const auto now = widget(program, "startup_open_error.ok");
                const bool same = now && last && now->get("rect")->to_compact() == last->get("rect")->to_compact();
                last = now;
                return json::Value(same);
            };
            (void)poll_until(still, [](const json::Value& v) { return v.as_bool() == true; });
            return last;
        };
        const auto button = settled_button();
        ASSERT_TRUE(button);
        const auto window = widget(program, "norvel_startup_open_error");
        ASSERT_TRUE(window);
        // The message names the file once, whether or not the reader's own text named it.
        const std::string missing = (scratch / "missing.docx").string();
        bool named = false;
        for (const std::string& text : drawn_texts(program)) {
            const auto first = text.find(missing);
            if (first == std::string::npos)
                continue;
            named = true;
            EXPECT_EQ(text.find(missing, first + 1), std::string::npos) << text;
        }
        EXPECT_TRUE(named);

        const fs::path folder = fs::path(CALVERA_BINARY_DIR) / "test-output" / "ui_system";
        fs::create_directories(folder);
        EXPECT_TRUE(ok(program.call("ui.screenshot",
                                    json::Value::object({{"path", (folder / "startup-open-error.png").string()}}))));

        // OK shows the second; OK again closes the window; the program runs on with its blank document.
        auto click = [&](const json::Value& w) {
            const json::Array& rect = *w.get("rect")->as_array();
            // [x, y, width, height]
            const double x = *rect[0].as_f64() + *rect[2].as_f64() / 2;
            const double y = *rect[1].as_f64() + *rect[3].as_f64() / 2;
            EXPECT_TRUE(ok(program.call("ui.click", json::Value::object({{"x", x}, {"y", y}}))));
        };
        click(*button);
        // The second message comes up in the first one's place once the click has been taken; a
        // second click before that would only close the first.
        auto names_damaged = [&] {
            for (const std::string& text : drawn_texts(program)) {
                if (text.find(damaged.string()) != std::string::npos)
                    return json::Value(true);
            }
            return json::Value(false);
        };
        const json::Value shown = poll_until(names_damaged, [](const json::Value& v) { return v.as_bool() == true; });
        ASSERT_EQ(shown.as_bool(), true) << "the second message never showed";
        const auto second = settled_button();
        ASSERT_TRUE(second);
        click(*second);
        const json::Value gone = poll_until(drawn, [](const json::Value& v) { return v.as_bool() == false; });
        EXPECT_EQ(gone.as_bool(), false);
        EXPECT_EQ(program.text(), "");
    }
    fs::remove_all(scratch);
}

}
}
