// The Table Style dialog in the window's own frames: a region edited with a live preview and saved
// in one step, opened from the ribbon and mirrored in the Arabic interface.

#include "display_table_style_dialogs_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace table_style_dialogs_fixtures;

// Builds and edits table styles through the Table Style dialog and checks the form while it is
// open and the document once it closes. The first test goes through Escape, refused input, OK, a
// cancelled edit and undo, comparing the undo depth to show which of them touch the document. The
// second reaches the dialog through the ribbon, then compares widget positions in Arabic. Both
// begin with the caret in a new 3 by 3 table, since OK applies the new style to the table at the
// caret.
TEST_F(TableStyleDialogsInWindow, TableStyleDialogEditsARegionWithALivePreviewAndSavesInOneStep)
{
    start_in_table();
    run("ui.dialog", json::Value::object({ { "name", "modifyTableStyle" } }));
    ASSERT_EQ(open_dialog_kind(), "tableStyle") << "the new table's own style";
    EXPECT_EQ(form().get("id")->str(), std::string(caret_table()->props.style.view()));
    key("Escape");

    // Taken after the table was inserted, so the later comparisons count only what the dialog
    // does.
    const std::size_t before = undo_depth();
    run("ui.dialog", json::Value::object({ { "name", "newTableStyle" }, { "part", "bandedRows" } }));
    ASSERT_EQ(open_dialog_kind(), "tableStyle");
    // New and modify share the kind "tableStyle", so the dialog's name is what tells them apart.
    EXPECT_EQ(dialog_name(*app->state.dialog), "newTableStyle");
    EXPECT_EQ(form().get("region")->u64(), 5U) << "opened on Odd Banded Rows";
    key("Escape");
    EXPECT_EQ(open_dialog_kind(), "(none)");
    EXPECT_EQ(undo_depth(), before) << "Escape makes nothing";

    run("ui.dialog", json::Value::object({ { "name", "newTableStyle" } }));
    ASSERT_EQ(open_dialog_kind(), "tableStyle");
    replace_text("dialog:ts.name", "Ledger");
    click("dialog:ts.region");
    click("dialog:ts.region.firstRow");
    EXPECT_EQ(form().get("region")->u64(), 1U);
    // Captured once First Row is chosen but before a fill is set, so the next capture differs by
    // the fill alone.
    const std::vector<std::uint8_t> plain = pixels_of(settle(), "dialog:ts.preview");
    click("dialog:ts.fill");
    click("dialog:ts.fill.C00000");
    const std::vector<std::uint8_t> filled = pixels_of(settle(), "dialog:ts.preview");
    EXPECT_NE(plain, filled) << "the sample shows the header's fill";
    click("dialog:ts.B");
    click("dialog:ts.align.center");
    EXPECT_TRUE(widget("dialog:ts.align.center")->checked);
    // The width is picked before the edge, and the saved bottom border is checked below to carry
    // this width of 3.
    click("dialog:ts.penWidth");
    click("dialog:ts.penWidth.3");
    click("dialog:ts.borders");
    click("dialog:ts.borders.bottom");
    EXPECT_NE(filled, pixels_of(settle(), "dialog:ts.preview")) << "and its thick bottom border";
    // Hostile sizes keep the dialog open with the reason.
    for (std::string_view typed : { "-5", "1e9", "abc" }) {
        SCOPED_TRACE(typed);
        // Clicking the field selects what it holds, so each value replaces the refused one instead
        // of being added to it.
        replace_text("dialog:ts.size", typed);
        // A click elsewhere keeps this click on the size field from pairing with the next one into
        // a double click.
        click("dialog:ts.preview");
        key("Enter");
        ASSERT_EQ(open_dialog_kind(), "tableStyle");
        // The three values fail in different ways, one below the range, one above it and one not a
        // number, but give the same message.
        EXPECT_EQ(message(), "The size must be a number between 1 and 1638.");
    }
    replace_text("dialog:ts.size", "12");
    click("dialog:ts.preview");
    keep_screenshot("table-style");
    key("Enter");
    ASSERT_EQ(open_dialog_kind(), "(none)") << message();
    // Creating the style with all its region settings and applying it to the table together add a
    // single step.
    EXPECT_EQ(undo_depth(), before + 1) << "OK is one undo step";
    const doc::Style* ledger = style("Ledger");
    ASSERT_TRUE(ledger);
    ASSERT_TRUE(ledger->table);
    const doc::PartFormat header = doc::table_style_region_props(*ledger->table, doc::TableRegion::FirstRow);
    EXPECT_EQ(header.fill, std::optional(doc::Rgb { 0xC0, 0, 0 }));
    // The one choice "center" sets two properties, the paragraph alignment and the vertical
    // alignment of the cell's content, so both are checked.
    EXPECT_EQ(header.align, std::optional(doc::ParaAlign::Center));
    EXPECT_EQ(header.vAlign, std::optional(doc::ContentVAlign::Center));
    ASSERT_TRUE(header.borders && header.borders->bottom);
    EXPECT_FLOAT_EQ(header.borders->bottom->width, 3);
    EXPECT_EQ(caret_table()->props.style.view(), "Ledger") << "the new style is applied to the table";

    // Modify Table Style reads it back; Cancel leaves it.
    run("ui.dialog", json::Value::object({ { "name", "modifyTableStyle" } }));
    ASSERT_EQ(open_dialog_kind(), "tableStyle");
    EXPECT_EQ(dialog_name(*app->state.dialog), "modifyTableStyle");
    // Index 1 is the first row, the same number the form's "region" held above. The form keeps the
    // colour as six hex digits, while the document holds it as an Rgb.
    EXPECT_EQ(form().get("regions")->as_array()->at(1).get("fill")->str(), "C00000");
    click("dialog:ts.region");
    click("dialog:ts.region.firstRow");
    click("dialog:ts.fill");
    click("dialog:ts.fill.none");
    click("dialog:ts.preview");
    click("dialog:ts.preview");
    key("Escape");
    // The style is looked up again by its id instead of through the earlier pointer, which points
    // into the document's list of styles.
    EXPECT_EQ(doc::table_style_region_props(*style("Ledger")->table, doc::TableRegion::FirstRow).fill,
        std::optional(doc::Rgb { 0xC0, 0, 0 }));

    // The cancelled edit added no step, so the newest one is still the creation of the style, and
    // a single undo removes it.
    ASSERT_TRUE(engine::execute(app->state.session, "edit.undo", json::Value::object()));
    EXPECT_FALSE(style("Ledger")) << "one undo takes the new style back";
}

TEST_F(TableStyleDialogsInWindow, TableStyleDialogOpensFromTheRibbonAndMirrorsInArabic)
{
    start_in_table();
    click("tab:Table Design");
    click("table.style");
    std::optional<std::string> entry;
    // The id goes on after this prefix with a part the test does not fix, so the entry is matched
    // by its start. The id is copied because the click comes after the loop over the widgets.
    for (const WidgetRecord& w : app->state.widgets)
        if (w.id.starts_with("menu:table.newStyle:"))
            entry = w.id;
    ASSERT_TRUE(entry) << "the Table Design tab offers New Table Style";
    click(*entry);
    ASSERT_EQ(open_dialog_kind(), "tableStyle");
    EXPECT_EQ(dialog_name(*app->state.dialog), "newTableStyle");
    key("Escape");

    // The language is switched and a frame drawn before the dialog opens, so the dialog is laid
    // out in Arabic from the start.
    ASSERT_TRUE(dispatch_command(app->state, "ui.language", json::Value::object({ { "value", "ar" } })));
    (void)settle();
    run("ui.dialog", json::Value::object({ { "name", "newTableStyle" } }));
    ASSERT_EQ(open_dialog_kind(), "tableStyle");
    (void)settle();
    keep_screenshot("table-style-ar");
    // x_of gives a widget's left edge, so a larger value means further right: B, which comes
    // first, has to stand right of U.
    EXPECT_GT(x_of("dialog:ts.B"), x_of("dialog:ts.U")) << "the toggles read from the right";
    EXPECT_GT(x_of("dialog:ts.align.topLeft"), x_of("dialog:ts.align.topRight"));
    // Getting the English text back would mean that the Arabic interface has no translation for
    // it.
    EXPECT_NE(tr("Apply formatting to:"), "Apply formatting to:");
    key("Escape");
    // tr takes no language argument, so the choice of language lives outside this window's state
    // and is put back for the tests that follow.
    ASSERT_TRUE(dispatch_command(app->state, "ui.language", json::Value::object({ { "value", "en" } })));
}

}
}
