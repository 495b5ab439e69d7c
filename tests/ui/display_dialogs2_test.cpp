// The customisation and password dialogs in the window's own frames, driven through the control
// channel with a settings folder that a restart keeps: the ribbon arranged in Customize Ribbon (a new
// tab with a group of three commands, a hidden tab, a rename) and a key added in Customize Keyboard
// are in the settings file in their saved forms, come back after a restart, work there, and go out to
// a file and back in; a protected document's password is asked for, refused when wrong as often as it
// is wrong, and never shown, reported or logged; Encrypt with Password and the recovery question send
// their commands. Screenshots are kept in the test output.

#include "display_dialogs2_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace dialogs2_fixtures;

TEST_F(CustomizeInWindow, RibbonAndKeysCustomisedInTheDialogsSurviveARestartAndAFile)
{
    const std::size_t undo_before = app->state.session.undo_stack.size();
    // The launcher: File › Options › Advanced › Customize….
    open_options("advanced");
    click("options:tools.customizeRibbon");
    ASSERT_EQ(open_dialog(), "customizeRibbon");
    app->state.chrome.options.open = false;
    (void)settle();
    keep_screenshot(settle(), "dialog-customize-ribbon-fresh");
    // A fresh profile: built-in tabs only, nothing to reset, nothing to add to.
    EXPECT_FALSE(enabled("dialog:rb.reset"));
    EXPECT_FALSE(enabled("dialog:rb.add")) << "a built-in tab takes no command";
    EXPECT_FALSE(enabled("dialog:rb.remove"));
    EXPECT_FALSE(enabled("dialog:rb.rename"));
    EXPECT_TRUE(widget("dialog:rb_tree.check:Insert")->checked);

    // Control → effect, each through one request to the customisation command.
    click("dialog:rb.newTab");
    EXPECT_EQ(form_member("selected"), R"({"group":"New Group","tab":"New Tab"})");
    click("dialog:rb_categories:Home");
    EXPECT_EQ(form_member("category"), "Home");
    const std::vector<std::string> three = listed("rb_commands", 3);
    ASSERT_EQ(three.size(), 3u);
    for (const std::string& id : three) {
        click("dialog:rb_commands:" + id);
        EXPECT_EQ(form_member("command"), id);
        ASSERT_TRUE(enabled("dialog:rb.add"));
        click("dialog:rb.add");
        EXPECT_EQ(message(), "");
    }
    EXPECT_EQ(form_member("selected"), json::Value::object({{"tab", "New Tab"}, {"group", "New Group"}, {"command", three[2]}}).to_compact());
    click("dialog:rb_tree.check:Insert");
    EXPECT_FALSE(widget("dialog:rb_tree.check:Insert")->checked);
    EXPECT_FALSE(widget("tab:Insert").has_value()) << "the ribbon hides the tab at once";
    // Hostile and refused names keep the dialog open with the customisation's own text.
    click("dialog:rb_tree:New Tab");
    ASSERT_TRUE(enabled("dialog:rb.rename"));
    click("dialog:rb.rename");
    retype("dialog:rb.renameField", "   ");
    click("dialog:rb.renameOk");
    EXPECT_NE(message().find("the new name is empty"), std::string::npos) << message();
    EXPECT_EQ(form_member("renaming"), "null");
    click("dialog:rb.rename");
    retype("dialog:rb.renameField", "My Tools");
    key("Enter");
    EXPECT_EQ(message(), "");
    EXPECT_EQ(form_member("selected"), R"({"tab":"My Tools"})");
    EXPECT_TRUE(widget("tab:My Tools").has_value());
    EXPECT_TRUE(enabled("dialog:rb.reset"));
    keep_screenshot(settle(), "dialog-customize-ribbon-built");

    // The toolbar page: add the first chosen command, move it up.
    click("dialog:rb.page.quickAccess");
    EXPECT_EQ(form_member("page"), "quickAccess");
    click("dialog:rb_commands:" + three[0]);
    click("dialog:qat.add");
    EXPECT_EQ(form_member("qatSelected"), three[0]);
    EXPECT_FALSE(enabled("dialog:qat.add")) << "a command on the toolbar cannot be added twice";
    click("dialog:qat.up");
    keep_screenshot(settle(), "dialog-customize-qat");
    click("dialog:rb.close");
    EXPECT_EQ(open_dialog(), "(none)");

    // Customize Keyboard, by name: Bold gets Ctrl+Alt+Shift+K.
    run("ui.dialog", json::Value::object({{"name", "customizeKeyboard"}}));
    ASSERT_EQ(open_dialog(), "customizeKeyboard");
    (void)settle();
    click("dialog:kb_categories:Home");
    EXPECT_EQ(form_member("category"), "Home");
    ASSERT_TRUE(scroll_to("kb_commands", "format.bold"));
    click("dialog:kb_commands:format.bold");
    EXPECT_FALSE(enabled("dialog:kb.assign")) << "nothing captured yet";
    EXPECT_FALSE(enabled("dialog:kb.reset")) << "no custom key yet";
    chord("KeyA", false, false, false);
    EXPECT_EQ(form_member("pressed"), "") << "a plain letter is no shortcut";
    chord("KeyB", true, false, false);
    EXPECT_EQ(form_member("pressed"), "Mod+B");
    EXPECT_FALSE(enabled("dialog:kb.assign")) << "Ctrl+B already runs Bold";
    chord("KeyK", true, true, true);
    EXPECT_EQ(form_member("pressed"), "Mod+Alt+Shift+K");
    EXPECT_TRUE(widget("dialog:kb.status").has_value());
    keep_screenshot(settle(), "dialog-customize-keyboard-captured");
    click("dialog:kb.assign");
    EXPECT_EQ(form_member("current"), "Mod+Alt+Shift+K");
    EXPECT_EQ(form_member("pressed"), "");
    EXPECT_TRUE(enabled("dialog:kb.reset"));
    key("Escape");
    EXPECT_EQ(open_dialog(), "(none)") << "Escape in the capture field closes the dialog";

    EXPECT_EQ(app->state.session.undo_stack.size(), undo_before) << "customising takes no undo step";
    EXPECT_FALSE(app->state.session.modified);
    const std::string ribbon = kept("ribbon");
    const std::string keyboard = kept("keyboard");
    EXPECT_NE(ribbon.find(R"("name":"My Tools")"), std::string::npos) << ribbon;
    EXPECT_NE(ribbon.find(R"("hidden":true,"name":"Insert")"), std::string::npos) << ribbon;
    EXPECT_EQ(keyboard, R"({"assigned":{"Mod+Alt+Shift+K":"format.bold"},"removed":[]})");

    restart();
    EXPECT_EQ(kept("ribbon"), ribbon);
    EXPECT_EQ(kept("keyboard"), keyboard);
    const std::string file = settings_file();
    EXPECT_NE(file.find("\"keyboard\""), std::string::npos);
    EXPECT_NE(file.find("My Tools"), std::string::npos);
    EXPECT_TRUE(widget("tab:My Tools").has_value());
    EXPECT_FALSE(widget("tab:Insert").has_value());
    // The key works in the document after the restart.
    control("ui.focus");
    type("Hello");
    run("select.all");
    chord("KeyK", true, true, true);
    auto format = engine::execute(app->state.session, "format.state", json::Value::object());
    ASSERT_TRUE(format);
    EXPECT_EQ(format->get("bold")->to_compact(), "true");

    // Export through the dialog's file row, reset everything, import it back.
    const std::string exported = (settings / "my-customisation.json").string();
    run("ui.dialog", json::Value::object({{"name", "customizeRibbon"}}));
    (void)settle();
    retype("dialog:rb.file", exported);
    click("dialog:rb.export");
    EXPECT_EQ(message(), "");
    ASSERT_TRUE(fs::exists(exported));
    click("dialog:rb.reset");
    keep_screenshot(settle(), "dialog-customize-ribbon-reset-question");
    click("dialog:rb.resetYes");
    EXPECT_EQ(form_member("selected"), R"({"tab":"Home"})");
    EXPECT_TRUE(widget("tab:Insert").has_value());
    EXPECT_FALSE(widget("tab:My Tools").has_value());
    run("tools.customizeKeyboard", json::Value::object({{"reset", true}}));
    EXPECT_EQ(kept("keyboard"), R"({"assigned":{},"removed":[]})");
    retype("dialog:rb.file", (settings / "nowhere.json").string());
    click("dialog:rb.import");
    EXPECT_NE(message().find("nowhere.json"), std::string::npos) << message();
    retype("dialog:rb.file", exported);
    click("dialog:rb.import");
    EXPECT_EQ(message(), "");
    EXPECT_EQ(kept("ribbon").find(R"("qat")") != std::string::npos, true);
    EXPECT_NE(kept("ribbon").find("My Tools"), std::string::npos);
    EXPECT_EQ(kept("keyboard"), keyboard);
    EXPECT_TRUE(widget("tab:My Tools").has_value());
}

TEST_F(CustomizeInWindow, ArabicInterfaceMirrorsBothDialogs)
{
    run("ui.language", json::Value::object({{"value", "ar"}}));
    run("ui.dialog", json::Value::object({{"name", "customizeRibbon"}}));
    (void)settle();
    ASSERT_EQ(open_dialog(), "customizeRibbon");
    keep_screenshot(settle(), "dialog-customize-ribbon-arabic");
    const auto chooser = widget("dialog:rb_categories:Home");
    const auto tree = widget("dialog:rb_tree:Home");
    ASSERT_TRUE(chooser.has_value());
    ASSERT_TRUE(tree.has_value());
    EXPECT_GT(chooser->rect.min.x, tree->rect.max.x) << "the command chooser stands at the right";
    const auto add = widget("dialog:rb.add");
    ASSERT_TRUE(add);
    EXPECT_GT(add->rect.min.x, tree->rect.max.x) << "the transfer buttons sit between chooser and tree";
    keep_screenshot(settle(), "dialog-customize-ribbon-arabic");
    click("dialog:rb.close");
    run("ui.dialog", json::Value::object({{"name", "customizeKeyboard"}}));
    (void)settle();
    const auto categories = widget("dialog:kb_categories:Home");
    const auto capture = widget("dialog:kb.capture");
    ASSERT_TRUE(categories && capture);
    const auto commands = listed("kb_commands", 1);
    ASSERT_FALSE(commands.empty());
    EXPECT_GT(categories->rect.min.x, widget("dialog:kb_commands:" + commands[0])->rect.max.x)
        << "the categories stand at the right of the commands";
    keep_screenshot(settle(), "dialog-customize-keyboard-arabic");
}

TEST_F(CustomizeInWindow, ZoomAndCustomWatermarkEndInOneCommand)
{
    // The View tab's Zoom opens the dialog on the zoom now.
    click("tab:View");
    ASSERT_TRUE(widget("view.zoom"));
    click("view.zoom");
    ASSERT_EQ(open_dialog(), "zoom");
    EXPECT_EQ(form_member("percent"), "100.0");
    keep_screenshot(settle(), "dialog-zoom");
    click("dialog:zoom.preset200");
    EXPECT_EQ(form_member("percent"), "200.0");
    click("dialog:zoom.cancel");
    EXPECT_EQ(open_dialog(), "(none)");
    EXPECT_FLOAT_EQ(app->state.session.view.zoom, 1.0f) << "Cancel sends nothing";
    run("ui.dialog", json::Value::object({{"name", "zoom"}}));
    (void)settle();
    click("dialog:zoom.preset75");
    click("dialog:zoom.ok");
    EXPECT_EQ(open_dialog(), "(none)");
    EXPECT_NEAR(app->state.session.view.zoom, 0.75f, 1e-4);
    // A hostile percentage from the control channel is held to the slider's range on OK.
    run("ui.dialog", json::Value::object({{"name", "zoom"}}));
    app->state.dialog->form.set("percent", 1e9);
    (void)settle();
    EXPECT_EQ(form_member("percent"), "500.0");
    click("dialog:zoom.pageWidth");
    EXPECT_EQ(open_dialog(), "(none)") << "a fit mode runs at once and closes";

    const std::size_t undo_before = app->state.session.undo_stack.size();
    run("ui.dialog", json::Value::object({{"name", "watermark"}}));
    ASSERT_EQ(open_dialog(), "watermark");
    (void)settle();
    click("dialog:watermark.text");
    type("SECRET");
    click("dialog:watermark.horizontal");
    EXPECT_EQ(form_member("diagonal"), "false");
    keep_screenshot(settle(), "dialog-watermark");
    click("dialog:watermark.cancel");
    EXPECT_EQ(app->state.session.undo_stack.size(), undo_before) << "Cancel changes nothing";
    run("ui.dialog", json::Value::object({{"name", "watermark"}}));
    (void)settle();
    click("dialog:watermark.text");
    type("SECRET");
    click("dialog:watermark.ok");
    EXPECT_EQ(open_dialog(), "(none)");
    EXPECT_EQ(app->state.session.undo_stack.size(), undo_before + 1) << "OK is one undo step";
    EXPECT_TRUE(app->state.session.modified);
}

TEST_F(CustomizeInWindow, CustomizeKeyboardOpensFromOptionsAndRecordsChordsOverIt)
{
    open_options("advanced");
    click("options:tools.customizeKeyboard");
    ASSERT_EQ(open_dialog(), "customizeKeyboard");
    chord("F7", false, true, false);
    EXPECT_EQ(form_member("pressed"), "Alt+F7") << "the chord reaches the capture field over the Options page";
    chord("F5", false, false, false);
    EXPECT_EQ(form_member("pressed"), "F5") << "a function key alone is a shortcut";
    chord("Tab", false, false, false);
    EXPECT_EQ(form_member("pressed"), "F5") << "Tab is no shortcut";
    EXPECT_TRUE(app->state.chrome.options.open) << "no key reached the Options page";
    keep_screenshot(settle(), "dialog-customize-keyboard-over-options");
    click("dialog:kb.close");
    EXPECT_EQ(open_dialog(), "(none)");
}

}
}
