// Alt Text in the window: a bare picture.altText from the menu bar opens the form on the
// picture's description, the form's record names the command that asked, and OK writes the typed
// description as one undo step; in Arabic the form mirrors and takes Arabic text.

#include "display_fixtures.h"

#include "base/base64.h"
#include "engine/cmd/routines.h"
#include "engine/executor.h"
#include "render/pixmap.h"
#include "ui/dialogs/objects/alt_text_dialog.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/ribbon/ribbon.h"
#include "ui/ribbon/size_fields.h"
#include "ui/shell/control_dispatch.h"
#include "ui/state/form_record.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace calvera::ui {
namespace {

using namespace display_fixtures;

class AltTextInWindow : public DialogInProcess {
protected:
    // Pastes a grey picture at the end and selects it, as the three bytes of its anchor.
    void paste_and_select_picture()
    {
        engine::Session& s = app->state.session;
        render::Pixmap square;
        square.width = 40;
        square.height = 30;
        square.data.assign(std::size_t{40} * 30 * 4, 200);
        const std::string png = base::base64_encode(render::encode_png(square));
        ASSERT_TRUE(engine::execute(s, "caret.docEnd", json::Value::object()));
        ASSERT_TRUE(engine::execute(s, "edit.pasteSpecial", json::Value::object({{"as", "png"}, {"picture", png}})));
        const doc::Pos end = s.selection.focus;
        doc::Pos start = end;
        start.off -= 3;
        ASSERT_TRUE(engine::execute(s, "select.range", json::Value::object({{"anchor", engine::pos_value(start)},
                                                                            {"focus", engine::pos_value(end)}})));
        (void)settle();
        ASSERT_TRUE(selected_picture_text(s)) << "the picture is selected";
    }
    std::string picture_alt() const
    {
        const auto text = selected_picture_text(app->state.session);
        return text ? text->alt : std::string("(no picture)");
    }
    static bool drew(std::string_view text)
    {
        const std::vector<std::string> texts = last_drawn_texts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    json::Value reported() { return *control_state_snapshot(app->state).get("dialog"); }
    std::string field(std::string_view key)
    {
        const json::Value dialog = reported();
        const json::Value* fields = dialog.get("fields");
        const json::Value* v = fields ? fields->get(key) : nullptr;
        return v && v->is_string() ? std::string(v->str()) : v ? v->to_compact() : std::string("(missing)");
    }
};

TEST_F(AltTextInWindow, TheMenuBarsAltTextOpensTheFormAndOkDescribesThePictureInOneStep)
{
    paste_and_select_picture();
    ASSERT_TRUE(dispatch_command(app->state, "ui.layout", json::Value::object({{"value", "menu"}})));
    (void)settle();
    click("menubar:Format");
    click("submenu:Picture");
    click("menu:picture.altText:" + std::string(tr("Alt Text")));
    ASSERT_EQ(open_dialog_kind(), kAltTextDialog) << "the bare command asks for its dialog";
    const json::Value dialog = reported();
    EXPECT_EQ(dialog.get("dialog")->str(), kFormDialogTag);
    EXPECT_EQ(field("form"), "altText");
    EXPECT_EQ(field("command"), "picture.altText");
    EXPECT_EQ(field("text"), "");
    EXPECT_EQ(field("original"), "");
    EXPECT_EQ(dialog.get("owner")->get("revision")->u64(), app->state.session.revision);

    retype("dialog:altText.description", "A grey square");
    EXPECT_EQ(field("text"), "A grey square");
    EXPECT_EQ(picture_alt(), "") << "nothing is written before OK";
    keep_screenshot("alt-text");
    const std::size_t depth = undo_depth();
    click("dialog:altText.ok");
    EXPECT_EQ(open_dialog_kind(), "(none)");
    EXPECT_EQ(picture_alt(), "A grey square");
    EXPECT_EQ(undo_depth(), depth + 1) << "one undo step";

    // Opened again, the form starts from the description the picture now holds; Cancel writes
    // nothing.
    run_ribbon_command(app->state, "picture.altText", json::Value::object());
    (void)settle();
    ASSERT_EQ(open_dialog_kind(), kAltTextDialog);
    EXPECT_EQ(field("original"), "A grey square");
    EXPECT_EQ(field("text"), "A grey square");
    retype("dialog:altText.description", "Something else");
    click("dialog:altText.cancel");
    EXPECT_EQ(open_dialog_kind(), "(none)");
    EXPECT_EQ(picture_alt(), "A grey square");
    EXPECT_EQ(undo_depth(), depth + 1);

    ASSERT_TRUE(engine::execute(app->state.session, "edit.undo", json::Value::object()));
    EXPECT_EQ(picture_alt(), "") << "the one step takes the whole description back";
}

// The form runs the command that asked for it: a shape's or table's, not the picture's.
TEST_F(AltTextInWindow, EachAskingCommandIsTheOneTheFormRuns)
{
    run("insert.table", json::Value::object({{"rows", 2}, {"cols", 2}}));
    run_ribbon_command(app->state, "table.altText", json::Value::object());
    (void)settle();
    ASSERT_EQ(open_dialog_kind(), kAltTextDialog);
    EXPECT_EQ(field("command"), "table.altText");
    retype("dialog:altText.description", "Two by two");
    click("dialog:altText.ok");
    EXPECT_EQ(open_dialog_kind(), "(none)");
    run_ribbon_command(app->state, "table.altText", json::Value::object());
    (void)settle();
    ASSERT_EQ(open_dialog_kind(), kAltTextDialog);
    EXPECT_EQ(field("original"), "Two by two") << "the table carries the description";
    click("dialog:altText.cancel");

    // A refused command leaves its message and keeps the form and its text: object.altText
    // with no object selected.
    run_ribbon_command(app->state, "object.altText", json::Value::object());
    (void)settle();
    ASSERT_EQ(open_dialog_kind(), kAltTextDialog);
    EXPECT_EQ(field("command"), "object.altText");
    retype("dialog:altText.description", "Nothing to describe");
    click("dialog:altText.ok");
    EXPECT_EQ(open_dialog_kind(), kAltTextDialog);
    EXPECT_NE(reported().get("message")->str(), "");
    EXPECT_EQ(field("text"), "Nothing to describe");
    click("dialog:altText.cancel");
}

// A refusal for want of an object speaks the interface's language, as the greyed button's reason
// does; the form keeps its text for another try.
TEST_F(AltTextInWindow, ARefusalForWantOfAnObjectIsShownInTheInterfacesLanguage)
{
    run("ui.language", json::Value::object({{"value", "ar"}}));
    run_ribbon_command(app->state, "object.altText", json::Value::object());
    (void)settle();
    ASSERT_EQ(open_dialog_kind(), kAltTextDialog);
    const std::string_view reason = unavailable_reason(app->state, "object.altText");
    ASSERT_FALSE(reason.empty()) << "no object is selected";
    retype("dialog:altText.description", "لا شيء");
    click("dialog:altText.ok");
    ASSERT_EQ(open_dialog_kind(), kAltTextDialog);
    EXPECT_EQ(reported().get("message")->str(), tr(reason));
    EXPECT_NE(std::string(tr(reason)), reason) << "the reason has its Arabic";
    keep_screenshot("alt-text-arabic-refusal");
    click("dialog:altText.cancel");
}

TEST_F(AltTextInWindow, InArabicTheFormMirrorsAndTakesArabicText)
{
    paste_and_select_picture();
    run("ui.language", json::Value::object({{"value", "ar"}}));
    run_ribbon_command(app->state, "picture.altText", json::Value::object());
    (void)settle();
    ASSERT_EQ(open_dialog_kind(), kAltTextDialog);
    const std::string text = "\u0645\u0631\u0628\u0639 \u0631\u0645\u0627\u062f\u064a";  // a grey square
    retype("dialog:altText.description", text);
    // Let go of the keyboard, beside the field: the description is then drawn shaped, from the right.
    const auto box = widget("dialog:altText.description");
    ASSERT_TRUE(box);
    control("ui.click", json::Value::object({{"x", centre(box->rect).x}, {"y", box->rect.max.y + 8}}));
    (void)settle();
    ASSERT_EQ(open_dialog_kind(), kAltTextDialog);
    EXPECT_TRUE(drew(text)) << "the description is drawn by the text layer";
    keep_screenshot("alt-text-arabic");
    const auto ok = widget("dialog:altText.ok"), cancel = widget("dialog:altText.cancel");
    ASSERT_TRUE(ok && cancel);
    EXPECT_LT(cancel->rect.min.x, ok->rect.min.x) << "mirrored, Cancel stands at the left edge, OK beside it";
    click("dialog:altText.ok");
    EXPECT_EQ(picture_alt(), text);
}

}
}
