// The Font and Paragraph dialogs in the window's own frames, driven through the control channel:
// opened by their ribbon launchers and by name, each control set at the rectangle the frame
// reports for it, OK applying one undo step, Cancel and Escape changing nothing, mixed effects left
// alone, hostile typed values refused, the previews redrawn, and the Arabic interface mirrored.
// Screenshots are kept in the test output for a reader to look at.

#include "display_fixtures.h"

#include "doc/section.h"
#include "engine/cmd/page/page.h"
#include "engine/executor.h"
#include "engine/selection.h"
#include "engine/undo.h"
#include "ui/dialogs/dialog_state.h"
#include "ui/i18n/i18n.h"
#include "ui/shell/control_dispatch.h"

#include <gtest/gtest.h>


namespace calvera::ui {
namespace {

using namespace display_fixtures;
class DialogsInWindow : public DialogInProcess {
protected:
    // A number field takes typing after a double click; a click elsewhere first keeps an earlier
    // click from pairing with the first of the two.
    void type_number(std::string_view id, std::string_view text)
    {
        click("dialog:para.preview");
        click(id, 2);
        type(text);
    }
    void start_with(std::string_view text)
    {
        control("ui.focus");
        type(text);
        ASSERT_TRUE(engine::execute(app->state.session, "select.all", json::Value::object()));
        (void)settle();
    }
    std::string format_value(std::string_view key)
    {
        auto state = engine::execute(app->state.session, "format.state", json::Value::object());
        const json::Value* v = state ? state->get(key) : nullptr;
        return v ? v->to_compact() : std::string("(none)");
    }
    std::string resolved(std::string_view key, std::uint64_t block = 0)
    {
        auto para = engine::execute(app->state.session, "document.paragraph",
                                    json::Value::object({{"path", json::Value::array({block})}}));
        const json::Value* v = para ? para->get("resolved")->get(key) : nullptr;
        return v ? v->to_compact() : std::string("(none)");
    }
};

TEST_F(DialogsInWindow, FontDialogOpensByLauncherAndNameAndAppliesEachControlAsOneStep)
{
    start_with("Hello world");
    const std::size_t before = undo_depth();
    click("launcher:Font");
    ASSERT_EQ(open_dialog_kind(), "font");
    keep_screenshot("font");
    const json::Value reported = control_state_snapshot(app->state);
    EXPECT_EQ(reported.get("dialog")->get("dialog")->str(), "font");
    EXPECT_EQ(reported.get("dialog")->get("bold")->to_compact(), "false");
    click("dialog:font.bold");
    key("Escape");
    EXPECT_EQ(open_dialog_kind(), "(none)") << "Escape closes";
    EXPECT_EQ(format_value("bold"), "false") << "and changes nothing";
    EXPECT_EQ(undo_depth(), before);

    run("ui.dialog", json::Value::object({{"name", "font"}}));
    ASSERT_EQ(open_dialog_kind(), "font");
    struct Step {
        std::string_view control;
        std::string_view typed;  // typed into the control after the click, when not empty
        std::string_view key;    // of format.state
        std::string_view expected;
    };
    const Step steps[] = {
        {"dialog:font.bold", "", "bold", "true"},
        {"dialog:font.italic", "", "italic", "true"},
        {"dialog:font.underline", "", "underline", "true"},
        {"dialog:font.strike", "", "strike", "true"},
        {"dialog:font.small_caps", "", "smallCaps", "true"},
        {"dialog:font.hidden", "", "hidden", "true"},
        {"dialog:font.sup", "", "superscript", "true"},
        {"dialog:font.size", "18", "size", "18.0"},
    };
    for (const Step& s : steps) {
        click(s.control);
        if (!s.typed.empty())
            type(s.typed);
    }
    click("dialog:font.color");
    click("dialog:font.color.C00000");
    keep_screenshot("font-edited");
    key("Enter");
    EXPECT_EQ(open_dialog_kind(), "(none)");
    for (const Step& s : steps)
        EXPECT_EQ(format_value(s.key), s.expected) << s.control;
    EXPECT_EQ(format_value("color"), R"("C00000")");
    EXPECT_EQ(undo_depth(), before + 1) << "OK is one undo step";
    ASSERT_TRUE(engine::execute(app->state.session, "edit.undo", json::Value::object()));
    for (const Step& s : steps)
        EXPECT_NE(format_value(s.key), s.expected) << s.control << " is undone with the rest";

    // Cancel, after changes, changes nothing either.
    run("ui.dialog", json::Value::object({{"name", "font"}}));
    click("dialog:font.italic");
    control("ui.click", json::Value::object({{"x", 0}, {"y", 0}}));
    key("Escape");
    EXPECT_EQ(format_value("italic"), "false");
}

TEST_F(DialogsInWindow, FontDialogShowsMixedBoldAndLeavesIt)
{
    start_with("bold plain");
    ASSERT_TRUE(engine::execute(app->state.session, "select.text", json::Value::object({{"text", "bold"}})));
    ASSERT_TRUE(engine::execute(app->state.session, "format.bold", json::Value::object()));
    ASSERT_TRUE(engine::execute(app->state.session, "select.all", json::Value::object()));
    run("ui.dialog", json::Value::object({{"name", "font"}}));
    const json::Value reported = control_state_snapshot(app->state);
    EXPECT_EQ(reported.get("dialog")->get("mixed")->to_compact(), R"(["bold"])");
    keep_screenshot("font-mixed");
    click("dialog:font.italic");
    key("Enter");
    ASSERT_EQ(open_dialog_kind(), "(none)");
    ASSERT_TRUE(engine::execute(app->state.session, "select.text", json::Value::object({{"text", "bold"}})));
    EXPECT_EQ(format_value("bold"), "true");
    EXPECT_EQ(format_value("italic"), "true");
    ASSERT_TRUE(engine::execute(app->state.session, "select.text", json::Value::object({{"text", "plain"}})));
    EXPECT_EQ(format_value("bold"), "false") << "the mixed effect was left alone";
    EXPECT_EQ(format_value("italic"), "true");
}

TEST_F(DialogsInWindow, FontDialogRefusesHostileValuesWithItsMessage)
{
    start_with("Hello");
    const std::string size = format_value("size");
    const std::size_t before = undo_depth();
    run("ui.dialog", json::Value::object({{"name", "font"}}));
    for (std::string_view typed : {"-5", "1e9", "abc"}) {
        SCOPED_TRACE(typed);
        click("dialog:font.size");
        type(typed);
        key("Enter");
        ASSERT_EQ(open_dialog_kind(), "font") << "the dialog stays open";
        EXPECT_EQ(message(), "The size must be a number between 1 and 1638.");
    }
    keep_screenshot("font-refused");
    click("dialog:font.size");
    type("12");
    click("dialog:font.font");
    type(std::string(10000, 'x'));
    key("Enter");
    ASSERT_EQ(open_dialog_kind(), "font");
    EXPECT_EQ(message(), "The font name is too long.");
    key("Escape");
    EXPECT_EQ(open_dialog_kind(), "(none)");
    EXPECT_EQ(format_value("size"), size);
    EXPECT_EQ(undo_depth(), before) << "nothing was applied";
}

TEST_F(DialogsInWindow, PreviewsFollowTheControls)
{
    start_with("Hello");
    run("ui.dialog", json::Value::object({{"name", "font"}}));
    const std::vector<std::uint8_t> plain = pixels_of(settle(), "dialog:font.preview");
    click("dialog:font.bold");
    const std::vector<std::uint8_t> bold = pixels_of(settle(), "dialog:font.preview");
    EXPECT_NE(plain, bold);
    click("dialog:font.size");
    type("40");
    EXPECT_NE(bold, pixels_of(settle(), "dialog:font.preview"));
    key("Escape");

    run("ui.dialog", json::Value::object({{"name", "paragraph"}}));
    ASSERT_EQ(open_dialog_kind(), "paragraph");
    const std::vector<std::uint8_t> left = pixels_of(settle(), "dialog:para.preview");
    click("dialog:para.align");
    click("dialog:para.align.center");
    EXPECT_NE(left, pixels_of(settle(), "dialog:para.preview"));
    key("Escape");
}

TEST_F(DialogsInWindow, ParagraphDialogSetsItsControlsAsOneStep)
{
    start_with("Hello");
    const std::size_t before = undo_depth();
    click("launcher:Paragraph");
    ASSERT_EQ(open_dialog_kind(), "paragraph");
    keep_screenshot("paragraph");
    click("dialog:para.page1");
    click("dialog:para.keepNext");
    click("dialog:para.pageBreakBefore");
    keep_screenshot("paragraph-breaks");
    click("dialog:para.page2");
    click("dialog:para.kinsoku");
    keep_screenshot("paragraph-asian");
    click("dialog:para.page0");
    click("dialog:para.align");
    click("dialog:para.align.center");
    click("dialog:para.contextualSpacing");
    type_number("dialog:para.spaceBefore", "12");
    key("Enter");
    EXPECT_EQ(open_dialog_kind(), "(none)");
    const std::pair<std::string_view, std::string_view> expected[] = {
        {"align", R"("center")"}, {"spaceBefore", "12.0"}, {"keepNext", "true"}, {"pageBreakBefore", "true"},
        {"contextualSpacing", "true"}, {"kinsoku", "false"},
    };
    for (const auto& [key_name, value] : expected)
        EXPECT_EQ(resolved(key_name), value) << key_name;
    EXPECT_EQ(undo_depth(), before + 1);

    // Typed numbers are held to the field's range; text is no number.
    for (const auto& [typed, applied] : std::initializer_list<std::pair<std::string_view, std::string_view>>{
             {"-5", "0.0"}, {"1e9", "1584.0"}, {"abc", "1584.0"}}) {
        SCOPED_TRACE(typed);
        run("ui.dialog", json::Value::object({{"name", "paragraph"}}));
        type_number("dialog:para.spaceAfter", typed);
        key("Enter");
        EXPECT_EQ(open_dialog_kind(), "(none)");
        EXPECT_EQ(resolved("spaceAfter"), applied);
    }

    // Escape after changes leaves the paragraph as it was.
    const std::size_t settled = undo_depth();
    run("ui.dialog", json::Value::object({{"name", "paragraph"}}));
    click("dialog:para.page1");
    click("dialog:para.keepNext");
    key("Escape");
    EXPECT_EQ(resolved("keepNext"), "true");
    EXPECT_EQ(undo_depth(), settled);
}

TEST_F(DialogsInWindow, ParagraphDialogLeavesMixedAlignmentAlone)
{
    start_with("one");
    ASSERT_TRUE(engine::execute(app->state.session, "caret.docEnd", json::Value::object()));
    ASSERT_TRUE(engine::execute(app->state.session, "text.newParagraph", json::Value::object()));
    ASSERT_TRUE(engine::execute(app->state.session, "text.insert", json::Value::object({{"text", "two"}})));
    ASSERT_TRUE(engine::execute(app->state.session, "para.justify", json::Value::object()));
    ASSERT_TRUE(engine::execute(app->state.session, "select.all", json::Value::object()));
    run("ui.dialog", json::Value::object({{"name", "paragraph"}}));
    const json::Value reported = control_state_snapshot(app->state);
    EXPECT_EQ(reported.get("dialog")->get("mixed")->to_compact(), R"(["align"])");
    keep_screenshot("paragraph-mixed");
    click("dialog:para.page1");
    click("dialog:para.widowControl");
    key("Enter");
    EXPECT_EQ(resolved("align", 0), R"("left")");
    EXPECT_EQ(resolved("widowControl", 0), "false");
    EXPECT_EQ(resolved("align", 1), R"("justify")");
    EXPECT_EQ(resolved("widowControl", 1), "false");
}

TEST_F(DialogsInWindow, ArabicInterfaceMirrorsTheDialogs)
{
    start_with("Hello");
    const auto x_of = [&](std::string_view id) {
        const std::optional<WidgetRecord> w = widget(id);
        EXPECT_TRUE(w) << id;
        return w ? w->rect.min.x : 0.0f;
    };
    run("ui.dialog", json::Value::object({{"name", "font"}}));
    (void)settle();
    EXPECT_LT(x_of("dialog:font.bold"), x_of("dialog:font.italic"));
    key("Escape");

    ASSERT_TRUE(dispatch_command(app->state, "ui.language", json::Value::object({{"value", "ar"}})));
    (void)settle();
    run("ui.dialog", json::Value::object({{"name", "font"}}));
    (void)settle();
    keep_screenshot("font-ar");
    EXPECT_GT(x_of("dialog:font.bold"), x_of("dialog:font.italic")) << "the first of a pair at the right";
    EXPECT_NE(tr("Effects"), "Effects");
    EXPECT_NE(tr("Font:"), "Font:");
    key("Escape");
    run("ui.dialog", json::Value::object({{"name", "paragraph"}}));
    (void)settle();
    keep_screenshot("paragraph-ar");
    EXPECT_GT(x_of("dialog:para.rtl"), x_of("dialog:para.ltr"));
    EXPECT_GT(x_of("dialog:para.page0"), x_of("dialog:para.page1")) << "the pages read from the right";
    EXPECT_NE(tr("Indents and Spacing"), "Indents and Spacing");
    key("Escape");
    ASSERT_TRUE(dispatch_command(app->state, "ui.language", json::Value::object({{"value", "en"}})));
}

TEST_F(DialogsInWindow, FindAndReplaceRunsItsCommandsAndGoToRefusesBadPages)
{
    start_with("cat and cat");
    ASSERT_TRUE(engine::execute(app->state.session, "caret.docStart", json::Value::object()));
    const std::size_t before = undo_depth();
    run("edit.findReplace", json::Value::object({{"tab", "replace"}}));
    ASSERT_EQ(open_dialog_kind(), "find");
    EXPECT_EQ(dialog_name(*app->state.dialog), "replace");
    type("cat");
    click("dialog:replace_with");
    type("dog");
    keep_screenshot("replace");
    click("dialog:find.button.Replace All");
    ASSERT_EQ(open_dialog_kind(), "find");
    const json::Value reported = control_state_snapshot(app->state);
    EXPECT_EQ(reported.get("dialog")->get("message")->str(), "All done. We made 2 replacements.");
    EXPECT_EQ(undo_depth(), before + 1) << "Replace All is one undo step";
    auto inspected = engine::execute(app->state.session, "document.inspect", json::Value::object());
    ASSERT_TRUE(inspected);
    EXPECT_NE(inspected->to_compact().find("dog and dog"), std::string::npos);

    click("dialog:find.tab.find");
    EXPECT_EQ(control_state_snapshot(app->state).get("dialog")->get("message")->str(), "") << "a tab change clears it";
    click("dialog:find_what");
    type("dog");
    key("Enter");
    EXPECT_EQ(control_state_snapshot(app->state).get("dialog")->get("message")->str(), "Match 1 of 2");

    click("dialog:find.tab.goTo");
    EXPECT_EQ(dialog_name(*app->state.dialog), "goto");
    for (std::string_view typed : {"0", "abc", "1e9", "12a", "+-2"}) {
        SCOPED_TRACE(typed);
        click("dialog:goto.target");
        type(typed);
        key("Enter");
        EXPECT_EQ(control_state_snapshot(app->state).get("dialog")->get("message")->str(),
                  "Type a page number, or +2 / -1.");
    }
    click("dialog:goto.target");
    type("-5");
    key("Enter");
    ASSERT_EQ(open_dialog_kind(), "find") << "a page step out of the document leaves the dialog open";
    keep_screenshot("goto");
    click("dialog:goto.bookmark");
    keep_screenshot("goto-bookmarks");
    key("Escape");
    EXPECT_EQ(open_dialog_kind(), "(none)");
    EXPECT_EQ(undo_depth(), before + 1);

    ASSERT_TRUE(dispatch_command(app->state, "ui.language", json::Value::object({{"value", "ar"}})));
    run("ui.dialog", json::Value::object({{"name", "replace"}}));
    keep_screenshot("replace-ar");
    const std::optional<WidgetRecord> find_tab = widget("dialog:find.tab.find");
    const std::optional<WidgetRecord> goto_tab = widget("dialog:find.tab.goTo");
    ASSERT_TRUE(find_tab && goto_tab);
    EXPECT_GT(find_tab->rect.min.x, goto_tab->rect.min.x) << "the tabs read from the right";
    key("Escape");
    ASSERT_TRUE(dispatch_command(app->state, "ui.language", json::Value::object({{"value", "en"}})));
}

TEST_F(DialogsInWindow, TabsOpenFromTheParagraphDialogAndApplyOnOk)
{
    start_with("a\tb");
    const std::size_t before = undo_depth();
    run("ui.dialog", json::Value::object({{"name", "paragraph"}}));
    click("dialog:para.page1");
    click("dialog:para.keepNext");
    click("dialog:para.tabs");
    ASSERT_EQ(open_dialog_kind(), "tabs") << "Tabs… applies the paragraph and opens the Tabs dialog";
    EXPECT_EQ(resolved("keepNext"), "true");
    EXPECT_EQ(undo_depth(), before + 1);
    click("dialog:tabs.new");
    click("dialog:tabs.new");
    click("dialog:tabs.align.1");
    click("dialog:tabs.align.1.center");
    keep_screenshot("tabs");
    // Typed positions are held to 22 inches either side; a text is no number.
    for (const auto& [typed, points] : std::initializer_list<std::pair<std::string_view, double>>{
             {"1e9", 1584}, {"abc", 1584}, {"-5", -360}}) {
        SCOPED_TRACE(typed);
        click("dialog:tabs.default");
        click("dialog:tabs.pos.0", 2);
        type(typed);
        key("Tab");
        bool found = false;
        for (const json::Value& stop : *app->state.dialog->form.get("form")->get("stops")->as_array())
            found = found || std::abs(*stop.get("pos")->as_f64() - points) < 0.01;
        EXPECT_TRUE(found) << app->state.dialog->form.to_compact();
    }
    key("Enter");
    EXPECT_EQ(open_dialog_kind(), "(none)");
    EXPECT_EQ(undo_depth(), before + 2) << "OK is one more step";
    const std::string tabs = resolved("tabs");
    EXPECT_NE(tabs.find("center"), std::string::npos) << tabs;
    EXPECT_NE(tabs.find("-360"), std::string::npos) << tabs;

    run("ui.dialog", json::Value::object({{"name", "tabs"}}));
    click("dialog:tabs.clearAll");
    key("Escape");
    EXPECT_EQ(resolved("tabs"), tabs) << "Escape sends nothing";

    ASSERT_TRUE(dispatch_command(app->state, "ui.language", json::Value::object({{"value", "ar"}})));
    run("ui.dialog", json::Value::object({{"name", "tabs"}}));
    keep_screenshot("tabs-ar");
    const std::optional<WidgetRecord> pos = widget("dialog:tabs.pos.0");
    const std::optional<WidgetRecord> remove = widget("dialog:tabs.remove.0");
    ASSERT_TRUE(pos && remove);
    EXPECT_GT(pos->rect.min.x, remove->rect.min.x) << "the row reads from the right";
    key("Escape");
    ASSERT_TRUE(dispatch_command(app->state, "ui.language", json::Value::object({{"value", "en"}})));
}

TEST_F(DialogsInWindow, PageSetupOpensByLauncherAndRefusesMarginsThatDoNotFit)
{
    start_with("Hello");
    run("file.options", json::Value::object({{"units", "inches"}}));
    click("tab:Layout");
    click("launcher:Page Setup");
    ASSERT_EQ(open_dialog_kind(), "pageSetup");
    const std::size_t before = undo_depth();
    keep_screenshot("page-setup");
    const std::vector<std::uint8_t> portrait = pixels_of(settle(), "dialog:ps.preview");
    click("dialog:ps.orientation.1");
    EXPECT_NE(portrait, pixels_of(settle(), "dialog:ps.preview")) << "the sample page turns";
    click("dialog:ps.orientation.0");

    // Typed margins are held to 0 .. 22 inches; a text is no number; margins wider than the page
    // are refused with the message, and nothing changes.
    for (const auto& [typed, shown] : std::initializer_list<std::pair<std::string_view, double>>{
             {"-5", 0}, {"abc", 0}, {"1e9", 22}}) {
        SCOPED_TRACE(typed);
        click("dialog:ps.preview");
        click("dialog:ps.left", 2);
        type(typed);
        key("Tab");
        EXPECT_NEAR(*app->state.dialog->form.get("left")->as_f64(), shown, 1e-3);
    }
    key("Enter");
    ASSERT_EQ(open_dialog_kind(), "pageSetup");
    EXPECT_EQ(app->state.dialog->form.get("message")->str(),
              "The margins don't fit on a page this size; make the margins smaller first.");
    keep_screenshot("page-setup-refused");
    click("dialog:ps.preview");
    click("dialog:ps.left", 2);
    type("1.5");
    key("Tab");
    click("dialog:ps.valign");
    click("dialog:ps.valign.center");
    click("dialog:ps.grid.1");
    key("Enter");
    ASSERT_EQ(open_dialog_kind(), "(none)");
    const doc::SectionProps section = engine::section_at_caret(app->state.session);
    EXPECT_NEAR(section.marginLeft, 108, 0.01);
    EXPECT_EQ(section.valign, doc::PageVAlign::Center);
    EXPECT_EQ(undo_depth(), before + 1);

    ASSERT_TRUE(dispatch_command(app->state, "ui.language", json::Value::object({{"value", "ar"}})));
    run("ui.dialog", json::Value::object({{"name", "pageSetup"}}));
    keep_screenshot("page-setup-ar");
    const std::optional<WidgetRecord> portrait_radio = widget("dialog:ps.orientation.0");
    const std::optional<WidgetRecord> landscape_radio = widget("dialog:ps.orientation.1");
    ASSERT_TRUE(portrait_radio && landscape_radio);
    EXPECT_GT(portrait_radio->rect.min.x, landscape_radio->rect.min.x);
    key("Escape");
    EXPECT_EQ(undo_depth(), before + 1);
    ASSERT_TRUE(dispatch_command(app->state, "ui.language", json::Value::object({{"value", "en"}})));
}

TEST_F(DialogsInWindow, BordersAndShadingApplyTogetherAsOneStep)
{
    start_with("Framed");
    const std::size_t before = undo_depth();
    run("ui.dialog", json::Value::object({{"name", "borders"}}));
    ASSERT_EQ(open_dialog_kind(), "borders");
    const std::vector<std::uint8_t> plain = pixels_of(settle(), "dialog:borders.para.preview");
    click("dialog:borders.para.setting.box");
    EXPECT_NE(plain, pixels_of(settle(), "dialog:borders.para.preview")) << "the sample takes the box";
    click("dialog:borders.para.style");
    click("dialog:borders.para.style.dashed");
    click("dialog:borders.para.width");
    click("dialog:borders.para.width.1.5");
    keep_screenshot("borders");
    click("dialog:borders.page2");
    click("dialog:borders.fill");
    click("dialog:borders.fill.FFFF00");
    keep_screenshot("shading");
    key("Enter");
    ASSERT_EQ(open_dialog_kind(), "(none)");
    EXPECT_EQ(undo_depth(), before + 1) << "borders and shading undo together";
    const std::string borders = resolved("borders");
    EXPECT_NE(borders.find("dashed"), std::string::npos) << borders;
    EXPECT_NE(borders.find("1.5"), std::string::npos) << borders;
    EXPECT_NE(resolved("shading").find("255"), std::string::npos) << resolved("shading");

    run("ui.dialog", json::Value::object({{"name", "pageBorders"}}));
    EXPECT_EQ(app->state.dialog->form.get("form")->get("tab")->u64(), 1U);
    click("dialog:borders.page.setting.shadow");
    keep_screenshot("page-border");
    key("Escape");
    EXPECT_EQ(undo_depth(), before + 1) << "Escape changes nothing";

    ASSERT_TRUE(dispatch_command(app->state, "ui.language", json::Value::object({{"value", "ar"}})));
    run("ui.dialog", json::Value::object({{"name", "borders"}}));
    keep_screenshot("borders-ar");
    const std::optional<WidgetRecord> setting = widget("dialog:borders.para.setting.box");
    const std::optional<WidgetRecord> preview = widget("dialog:borders.para.preview");
    ASSERT_TRUE(setting && preview);
    EXPECT_GT(setting->rect.min.x, preview->rect.min.x) << "the setting column at the right";
    key("Escape");
    ASSERT_TRUE(dispatch_command(app->state, "ui.language", json::Value::object({{"value", "en"}})));
}

TEST_F(DialogsInWindow, BookmarkDialogAddsGoesToAndDeletes)
{
    start_with("one two");
    ASSERT_TRUE(engine::execute(app->state.session, "select.text", json::Value::object({{"text", "two"}})));
    run("ui.dialog", json::Value::object({{"name", "bookmark"}}));
    ASSERT_EQ(open_dialog_kind(), "bookmark");
    // Enter with a name the document would refuse does nothing; Add with it shows why.
    click("dialog:bookmark.name");
    type("9lives");
    key("Enter");
    ASSERT_EQ(open_dialog_kind(), "bookmark");
    EXPECT_EQ(message(), "");
    click("dialog:bookmark.Add");
    ASSERT_EQ(open_dialog_kind(), "bookmark");
    EXPECT_NE(message().find("bookmark names start with a letter"), std::string::npos) << message();
    click("dialog:bookmark.name");
    type(std::string(10000, 'n'));
    click("dialog:bookmark.Add");
    ASSERT_EQ(open_dialog_kind(), "bookmark") << "a 10,000-character name is refused too";
    EXPECT_NE(message().find("at most 40 characters"), std::string::npos);
    keep_screenshot("bookmark-refused");
    click("dialog:bookmark.name");
    type("Second");
    key("Enter");
    ASSERT_EQ(open_dialog_kind(), "(none)");

    ASSERT_TRUE(engine::execute(app->state.session, "caret.docStart", json::Value::object()));
    run("ui.dialog", json::Value::object({{"name", "bookmark"}}));
    click("dialog:bookmark.list.Second");
    keep_screenshot("bookmark");
    click("dialog:bookmark.Go To");
    EXPECT_EQ(message(), "") << "the bookmark was found";
    EXPECT_GT(app->state.session.selection.focus.off, 4U) << "the caret went to it, past \"One \"";
    click("dialog:bookmark.Delete");
    EXPECT_TRUE(app->state.dialog->form.get("deleted")->boolean());
    EXPECT_EQ(app->state.dialog->form.get("name")->str(), "");
    EXPECT_FALSE(widget("dialog:bookmark.list.Second"));
    key("Escape");
    EXPECT_EQ(open_dialog_kind(), "(none)");

    ASSERT_TRUE(dispatch_command(app->state, "ui.language", json::Value::object({{"value", "ar"}})));
    run("ui.dialog", json::Value::object({{"name", "bookmark"}}));
    keep_screenshot("bookmark-ar");
    const std::optional<WidgetRecord> add = widget("dialog:bookmark.Add");
    const std::optional<WidgetRecord> go = widget("dialog:bookmark.Go To");
    ASSERT_TRUE(add && go);
    EXPECT_GT(add->rect.min.x, go->rect.min.x);
    key("Escape");
    ASSERT_TRUE(dispatch_command(app->state, "ui.language", json::Value::object({{"value", "en"}})));
}

TEST_F(DialogsInWindow, ColumnsDialogSetsTheColumnsInOneStep)
{
    start_with("Text in columns");
    const std::size_t before = undo_depth();
    run("ui.dialog", json::Value::object({{"name", "columns"}}));
    ASSERT_EQ(open_dialog_kind(), "insert");
    EXPECT_EQ(dialog_name(*app->state.dialog), "columns");
    const std::vector<std::uint8_t> one = pixels_of(settle(), "dialog:columns.preview");
    click("dialog:columns.preset.three");
    EXPECT_NE(one, pixels_of(settle(), "dialog:columns.preview")) << "the miniature page shows three columns";
    // Typed counts are held to 1 .. 12; a text is no number.
    for (const auto& [typed, count] : std::initializer_list<std::pair<std::string_view, std::uint64_t>>{
             {"1e9", 12}, {"-5", 1}, {"abc", 1}}) {
        SCOPED_TRACE(typed);
        click("dialog:columns.preview");
        click("dialog:columns.count", 2);
        type(typed);
        key("Tab");
        EXPECT_EQ(app->state.dialog->form.get("count")->u64(), count);
    }
    click("dialog:columns.preset.two");
    click("dialog:columns.separator");
    keep_screenshot("columns");
    key("Enter");
    ASSERT_EQ(open_dialog_kind(), "(none)");
    const doc::SectionProps section = engine::section_at_caret(app->state.session);
    EXPECT_EQ(section.columns.count, 2U);
    EXPECT_TRUE(section.columns.separator);
    EXPECT_EQ(undo_depth(), before + 1);

    run("ui.dialog", json::Value::object({{"name", "columns"}}));
    EXPECT_EQ(app->state.dialog->form.get("count")->u64(), 2U) << "read back from the section";
    click("dialog:columns.preset.one");
    key("Escape");
    EXPECT_EQ(engine::section_at_caret(app->state.session).columns.count, 2U);

    ASSERT_TRUE(dispatch_command(app->state, "ui.language", json::Value::object({{"value", "ar"}})));
    run("ui.dialog", json::Value::object({{"name", "columns"}}));
    keep_screenshot("columns-ar");
    const std::optional<WidgetRecord> first = widget("dialog:columns.preset.one");
    const std::optional<WidgetRecord> last = widget("dialog:columns.preset.right");
    ASSERT_TRUE(first && last);
    EXPECT_GT(first->rect.min.x, last->rect.min.x) << "the presets read from the right";
    key("Escape");
    ASSERT_TRUE(dispatch_command(app->state, "ui.language", json::Value::object({{"value", "en"}})));
}

TEST_F(DialogsInWindow, FootnoteDialogAppliesInsertsAndRefusesBadStartNumbers)
{
    start_with("Notes here");
    ASSERT_TRUE(engine::execute(app->state.session, "caret.docEnd", json::Value::object()));
    const auto setting = [&](std::string_view kind, std::string_view key) {
        // The command records a step even when it only answers; the checkpoint takes it back.
        engine::Checkpoint saved = engine::checkpoint(app->state.session);
        auto answer = engine::execute(app->state.session, "references.noteOptions", json::Value::object());
        engine::restore_checkpoint(app->state.session, std::move(saved));
        const json::Value* v = answer ? answer->get(kind) : nullptr;
        v = v ? v->get(key) : nullptr;
        return v ? v->to_compact() : std::string("(none)");
    };
    const auto note_count = [&] {
        auto listed = engine::execute(app->state.session, "references.notes", json::Value::object());
        std::size_t n = 0;
        while (listed && listed->at(n))
            ++n;
        return n;
    };
    const std::string plain_format = setting("footnote", "format");
    const std::size_t start_depth = undo_depth();

    click("tab:References");
    click("launcher:Footnotes");
    ASSERT_EQ(open_dialog_kind(), "noteOptions");
    EXPECT_EQ(undo_depth(), start_depth) << "opening reads without a step";
    keep_screenshot("notes");
    // Cancel and Escape leave the document as it was, whatever was chosen.
    click("dialog:notes.numFmt");
    click("dialog:notes.numFmt.upperRoman");
    click("dialog:notes.cancel");
    ASSERT_EQ(open_dialog_kind(), "(none)");
    run("ui.dialog", json::Value::object({{"name", "noteOptions"}}));
    ASSERT_EQ(open_dialog_kind(), "noteOptions");
    click("dialog:notes.kind.endnote");
    key("Escape");
    ASSERT_EQ(open_dialog_kind(), "(none)");
    EXPECT_EQ(undo_depth(), start_depth);
    EXPECT_EQ(setting("footnote", "format"), plain_format);

    // Typed start numbers outside 1 .. 32767 are refused with the reason and nothing applied.
    for (const std::string& typed : {std::string("-5"), std::string("1e9"), std::string("abc"), std::string("0"),
                                     std::string(10000, '7')}) {
        SCOPED_TRACE(typed.substr(0, 12));
        run("ui.dialog", json::Value::object({{"name", "noteOptions"}}));
        click("dialog:notes.mark");
        click("dialog:notes.numStart", 2);
        type(typed);
        click("dialog:notes.apply");
        ASSERT_EQ(open_dialog_kind(), "noteOptions");
        EXPECT_EQ(message(), "The start number must be a whole number between 1 and 32767.");
        if (typed == "-5")
            keep_screenshot("notes-refused");
        key("Escape");
        EXPECT_EQ(note_count(), 0U);
    }
    EXPECT_EQ(undo_depth(), start_depth);

    // Each control, then Insert Footnote: the settings and the note are one undo step.
    run("ui.dialog", json::Value::object({{"name", "noteOptions"}}));
    click("dialog:notes.footPos");
    click("dialog:notes.footPos.beneathText");
    click("dialog:notes.numFmt");
    click("dialog:notes.numFmt.upperRoman");
    click("dialog:notes.mark");
    click("dialog:notes.numStart", 2);
    type("4");
    click("dialog:notes.numRestart");
    click("dialog:notes.numRestart.eachPage");
    const std::size_t depth = undo_depth();
    click("dialog:notes.insert");
    ASSERT_EQ(open_dialog_kind(), "(none)") << message();
    EXPECT_EQ(undo_depth(), depth + 1);
    EXPECT_EQ(note_count(), 1U);
    EXPECT_EQ(setting("footnote", "position"), "\"beneathText\"");
    EXPECT_EQ(setting("footnote", "format"), "\"upperRoman\"");
    EXPECT_EQ(setting("footnote", "start"), "4");
    EXPECT_EQ(setting("footnote", "restart"), "\"eachPage\"");
    run("edit.undo");
    EXPECT_EQ(note_count(), 0U);
    EXPECT_EQ(setting("footnote", "format"), plain_format);
    EXPECT_EQ(undo_depth(), start_depth);

    // With endnotes chosen the dialog inserts an endnote; Apply alone sets the endnote format.
    run("ui.dialog", json::Value::object({{"name", "noteOptions"}}));
    click("dialog:notes.kind.endnote");
    click("dialog:notes.numFmt");
    click("dialog:notes.numFmt.lowerLetter");
    keep_screenshot("notes-endnote");
    click("dialog:notes.insert");
    ASSERT_EQ(open_dialog_kind(), "(none)") << message();
    EXPECT_EQ(setting("endnote", "format"), "\"lowerLetter\"");
    auto listed = engine::execute(app->state.session, "references.notes", json::Value::object());
    ASSERT_TRUE(listed && listed->at(0));
    EXPECT_EQ(listed->at(0)->get("kind")->str(), "endnote");
    // A conversion from the Convert menu runs at once and stays when the dialog is cancelled.
    run("ui.dialog", json::Value::object({{"name", "noteOptions"}}));
    click("dialog:notes.convert");
    click("dialog:notes.convert.footnote");
    key("Escape");
    ASSERT_EQ(open_dialog_kind(), "(none)");
    listed = engine::execute(app->state.session, "references.notes", json::Value::object());
    ASSERT_TRUE(listed && listed->at(0));
    EXPECT_EQ(listed->at(0)->get("kind")->str(), "footnote");

    ASSERT_TRUE(dispatch_command(app->state, "ui.language", json::Value::object({{"value", "ar"}})));
    run("ui.dialog", json::Value::object({{"name", "noteOptions"}}));
    keep_screenshot("notes-ar");
    const std::optional<WidgetRecord> cancel = widget("dialog:notes.cancel");
    const std::optional<WidgetRecord> insert = widget("dialog:notes.insert");
    ASSERT_TRUE(cancel && insert);
    EXPECT_GT(cancel->rect.min.x, insert->rect.min.x) << "the button row reads from the right";
    key("Escape");
    ASSERT_TRUE(dispatch_command(app->state, "ui.language", json::Value::object({{"value", "en"}})));
}

TEST_F(DialogsInWindow, PasteSpecialPastesTheChosenFormatAsOneStep)
{
    start_with("Start ");
    ASSERT_TRUE(engine::execute(app->state.session, "caret.docEnd", json::Value::object()));
    const auto body_text = [&] {
        auto text = engine::execute(app->state.session, "document.text", json::Value::object());
        const json::Value* t = text && text->is_object() ? text->get("text") : text ? &*text : nullptr;
        return t && t->is_string() ? std::string(t->str()) : std::string("(none)");
    };
    const std::string original = body_text();
    const json::Value clip = json::Value::object({{"text", "plain"}, {"html", "<p><b>bold</b></p>"}});
    run("edit.pasteSpecial", clip);
    ASSERT_EQ(open_dialog_kind(), "pasteSpecial");
    const std::size_t before = undo_depth();
    key("Escape");
    ASSERT_EQ(open_dialog_kind(), "(none)");
    EXPECT_EQ(body_text(), original);
    EXPECT_EQ(undo_depth(), before);

    run("edit.pasteSpecial", clip);
    click("dialog:paste.text");
    keep_screenshot("paste-special");
    // The paste command's asking for the dialog records a step of its own; OK adds one.
    const std::size_t asked = undo_depth();
    key("Enter");
    ASSERT_EQ(open_dialog_kind(), "(none)");
    EXPECT_EQ(body_text(), original + "plain");
    EXPECT_EQ(undo_depth(), asked + 1);
    run("edit.undo");
    EXPECT_EQ(body_text(), original);

    run("ui.dialog", json::Value::object({{"name", "pasteSpecial"}}));
    ASSERT_EQ(open_dialog_kind(), "pasteSpecial");
    keep_screenshot("paste-special-empty");
    key("Enter");
    ASSERT_EQ(open_dialog_kind(), "(none)");
    EXPECT_EQ(body_text(), original) << "with nothing on offer OK only closes";

    ASSERT_TRUE(dispatch_command(app->state, "ui.language", json::Value::object({{"value", "ar"}})));
    run("edit.pasteSpecial", clip);
    keep_screenshot("paste-special-ar");
    const std::optional<WidgetRecord> html = widget("dialog:paste.html");
    ASSERT_TRUE(html && app->state.dialog);
    EXPECT_GT(html->rect.min.x, 600.0f) << "the choices sit at the right";
    key("Escape");
    ASSERT_TRUE(dispatch_command(app->state, "ui.language", json::Value::object({{"value", "en"}})));
}

}
}
