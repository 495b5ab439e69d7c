// Format Page Numbers in the window: the form opens on the caret's section, reports its record
// to scripts, refuses a start number that is no whole number, and applies the format and start
// to the section as one command.

#include "display_fixtures.h"

#include "doc/lists/number_format.h"
#include "engine/cmd/page/page.h"
#include "ui/dialogs/page/page_numbers_dialog.h"
#include "ui/frame/app_state.h"
#include "ui/shell/control_dispatch.h"
#include "ui/state/form_record.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace display_fixtures;
// The tests read the form through the state report instead of the drawn widgets, so an expectation
// covers what a script would be told.
class PageNumbersInWindow : public DialogInProcess {
protected:
    // The dialog member of the state report.
    json::Value reported() { return *control_state_snapshot(app->state).get("dialog"); }
    // A string value comes back bare and anything else as compact JSON, so a boolean reads
    // "false", a null reads "null" and an absent key reads "(missing)". An empty string therefore
    // stays distinct from both null and absent. The form must be open, since the fields member is
    // dereferenced unchecked.
    std::string field(std::string_view key)
    {
        const json::Value dialog = reported();
        const json::Value* v = dialog.get("fields")->get(key);
        return v && v->is_string() ? std::string(v->str()) : v ? v->to_compact() : std::string("(missing)");
    }
};

TEST_F(PageNumbersInWindow, TheFormReportsItsRecordRefusesABadStartAndAppliesToTheSection)
{
    control("ui.dialog", json::Value::object({{"name", kPageNumbersDialog}}));
    (void)settle();
    ASSERT_EQ(open_dialog_kind(), kPageNumbersDialog);
    json::Value dialog = reported();
    EXPECT_EQ(dialog.get("dialog")->str(), kFormDialogTag);
    EXPECT_EQ(field("form"), "pageNumbers");
    EXPECT_EQ(field("format"), "1, 2, 3");
    EXPECT_EQ(field("restart"), "false");
    EXPECT_EQ(field("start"), "") << "no start number: the field is empty";
    EXPECT_EQ(field("original_start"), "null");
    EXPECT_EQ(dialog.get("message")->str(), "");
    EXPECT_TRUE(dialog.get("owner")->get("selection")->get("anchor")->is_object());
    EXPECT_EQ(dialog.get("owner")->get("revision")->u64(), app->state.session.revision);

    click("dialog:pageNumbers.format.lowerRoman");
    click("dialog:pageNumbers.restart");
    // The field takes the letter as typed; the value is judged when OK is clicked.
    retype("dialog:pageNumbers.start", "x");
    EXPECT_EQ(field("format"), "i, ii, iii");
    EXPECT_EQ(field("restart"), "true");
    EXPECT_EQ(field("start"), "x");
    click("dialog:pageNumbers.ok");
    ASSERT_EQ(open_dialog_kind(), kPageNumbersDialog) << "a start that is no number keeps the form open";
    EXPECT_EQ(reported().get("message")->str(), "The start number must be a whole number between 1 and 32767.");
    keep_screenshot("page-numbers-bad-start");
    // Format and restart were already changed in the form, so an unset section shows that those
    // choices stay in the form's record until OK accepts them together.
    EXPECT_FALSE(engine::section_at_caret(app->state.session).pageNumSet) << "nothing was applied";

    // Just the start is typed again. The lower Roman format and the restart tick must survive the
    // refused OK, and the section checks below depend on that.
    retype("dialog:pageNumbers.start", "5");
    click("dialog:pageNumbers.ok");
    EXPECT_EQ(open_dialog_kind(), "(none)");
    const doc::SectionProps section = engine::section_at_caret(app->state.session);
    EXPECT_EQ(section.pageNumFormat, doc::NumFormat::LowerRoman);
    EXPECT_TRUE(section.pageNumSet);
    EXPECT_EQ(section.pageNumStart, std::optional<std::uint32_t>(5));

    // Opened again, the form starts from what the section now holds.
    control("ui.dialog", json::Value::object({{"name", kPageNumbersDialog}}));
    (void)settle();
    EXPECT_EQ(field("format"), "i, ii, iii");
    // The original_ fields hold what the section had at opening: original_start was null the first
    // time and is 5 now.
    EXPECT_EQ(field("original_format"), "i, ii, iii");
    EXPECT_EQ(field("restart"), "true");
    EXPECT_EQ(field("start"), "5");
    EXPECT_EQ(field("original_start"), "5");
    keep_screenshot("page-numbers");
    click("dialog:pageNumbers.cancel");
    EXPECT_EQ(open_dialog_kind(), "(none)");
}

}
}
