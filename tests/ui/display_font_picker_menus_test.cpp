// Beside the font picker on a virtual display: the SmartArt picker's layout drawings in the theme's
// colours, and the key tips stepping back by Escape whichever key is held with it.

#include "display_font_picker_fixtures.h"

#include "ui/chrome/keytips_state.h"
#include "ui/frame/app_state.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::ui {
namespace {

using font_picker_fixtures::font_rows;

TEST_F(FontPickerWindow, SmartArtPickerDrawsTheLayoutsInTheThemeColours)
{
    for (const char* language : {"en", "ar"}) {
        SCOPED_TRACE(language);
        run("ui.language", json::Value::object({{"value", language}}));
        run("ui.dialog", json::Value::object({{"name", "insertSmartArt"}}));
        (void)settle();
        ASSERT_TRUE(widget("dialog:sa.layout.basicList"));
        ASSERT_TRUE(widget("dialog:sa.layout.venn"));
        click("dialog:sa.layout.hierarchy");
        const CapturedFrame frame = settle();
        // The theme's accent 1 (#156082) fills the chosen layout's boxes in the preview.
        const auto preview = widget("dialog:sa.preview");
        ASSERT_TRUE(preview);
        std::size_t accent = 0;
        for (int y = static_cast<int>(preview->rect.min.y); y < static_cast<int>(preview->rect.max.y); ++y) {
            for (int x = static_cast<int>(preview->rect.min.x); x < static_cast<int>(preview->rect.max.x); ++x) {
                const std::size_t at = (static_cast<std::size_t>(y) * frame.width + static_cast<std::size_t>(x)) * 4;
                if (at + 2 < frame.rgba.size() && frame.rgba[at] == 0x15 && frame.rgba[at + 1] == 0x60 && frame.rgba[at + 2] == 0x82)
                    ++accent;
            }
        }
        EXPECT_GT(accent, 500u);
        const std::string name = std::string("smartart-picker-") + language;
        keep_screenshot(frame, name);
        key("Escape");
    }
    run("ui.language", json::Value::object({{"value", "en"}}));
}

// Escape steps back one level whichever modifier is held, and the step is the command an
// automation client can run too.
TEST_F(FontPickerWindow, KeyTipsStepBackByEscapeOrByTheCommand)
{
    run("ui.layout", json::Value::object({{"value", "classic"}}));
    (void)settle();
    control("ui.key", json::Value::object({{"key", "alt"}}));
    (void)settle();
    ASSERT_EQ(app->state.keytips.phase, KeyTipPhase::Tabs);
    control("ui.key", json::Value::object({{"key", "KeyH"}}));
    (void)settle();
    ASSERT_EQ(app->state.keytips.phase, KeyTipPhase::Commands);
    control("ui.key", json::Value::object({{"key", "escape"}, {"ctrl", true}}));
    (void)settle();
    EXPECT_EQ(app->state.keytips.phase, KeyTipPhase::Tabs);
    EXPECT_TRUE(widget("keytip:H")) << "the tabs show their letters again";
    keep_screenshot(settle(), "keytips-back-to-tabs");
    EXPECT_EQ(run("ui.keytips.back").to_compact(), R"({"phase":"off"})");
    (void)settle();
    EXPECT_FALSE(widget("keytip:H"));
    const std::uint64_t revision = app->state.session.revision;
    control("ui.key", json::Value::object({{"key", "escape"}}));
    (void)settle();
    EXPECT_EQ(app->state.session.revision, revision);
}

}
}
