/*
 * Drives the rows of the Close documents dialog with clicks and typed text, then reads the result
 * from the review in the state or from the widgets and child areas of the last frame. The row
 * tests check that work inside a row changes only the review and never leaves a pending action.
 * The layout test checks the error area and the mirrored column order of Arabic. The file also
 * defines DialogFrames::child, which needs the toolkit's internal header to see its windows.
 */
#include "ui/dialogs/close_dialog.h"

#include "close_dialog_fixtures.h"
#include "ui/frame/app_state.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <string>
#include <string_view>

namespace calvera::ui {

// Matches part of the name, because the toolkit builds a child's name from its parent's name and
// adds an id to it. Windows stay in the toolkit's list after they stop being drawn, so Active is
// what limits the search to the last frame. Gives null when nothing matches.
const ImGuiWindow* close_dialog_fixtures::DialogFrames::child(std::string_view part)
{
    for (const ImGuiWindow* window : GImGui->Windows)
        if (window->Active && std::string_view(window->Name).find(part) != std::string_view::npos)
            return window;
    return nullptr;
}

namespace {

using namespace close_dialog_fixtures;

// A disabled cell must ignore the click: with Don't Save set, clicking Later on a row that says
// Save leaves Save. The choice before always differs from the one clicked, so an ignored click
// can't pass for one that worked.
TEST(CloseDialog, RowCellsSetTheRowsChoice)
{
    struct Case {
        std::string widget;
        bool dont_save;
        RowChoice before;
        RowChoice after;
        Point2 offset;  // from the widget's centre
    };
    const Case cases[] = {
        {"close.later:0", false, RowChoice::Save, RowChoice::Later, {0, 0}},
        {"close.save:0", false, RowChoice::Later, RowChoice::Save, {0, 0}},
        // Anywhere on the destination cell, not only its browse button: here its folder line.
        {"close.saveAs:0", false, RowChoice::Save, RowChoice::SaveAs, {0, 8}},
        // Don't Save greys out Save, Save As and Decide later.
        {"close.later:0", true, RowChoice::Save, RowChoice::Save, {0, 0}},
        {"close.save:0", true, RowChoice::Later, RowChoice::Later, {0, 0}},
        {"close.saveAs:0", true, RowChoice::Save, RowChoice::Save, {0, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.widget + (c.dont_save ? " with Don't Save" : ""));
        DialogFrames frames;
        AppState state = review_state();
        // The row is changed in place before any frame is drawn, so the first frame already shows
        // the wanted start state.
        CloseRow& row = state.close.review->rows[0];
        row.dont_save = c.dont_save;
        row.row_choice = c.before;
        frames.click(state, c.widget, c.offset);
        EXPECT_EQ(state.close.review->rows[0].row_choice, c.after);
        EXPECT_EQ(DialogFrames::find(state, c.widget)->enabled, !c.dont_save);
        EXPECT_FALSE(state.close.pending_action) << "a cell asks the flow for nothing";
    }
}

// Working in a row's name field chooses Save As for the row and edits its name; it asks the flow
// for nothing, not even a folder.
TEST(CloseDialog, TypingANameChoosesSaveAsAndAsksForNothing)
{
    DialogFrames frames;
    AppState state = review_state();
    // This click both chooses Save As and gives the field the keyboard, without which the
    // characters sent next would go nowhere.
    frames.click(state, "close.name:1");
    EXPECT_EQ(state.close.review->rows[1].row_choice, RowChoice::SaveAs);
    frames.frame(state, [](ImGuiIO& io) { io.AddInputCharactersUTF8("-final"); });
    frames.frame(state);
    // The typed text lands after the old name, extension included, so "Draft.docx" becomes
    // "Draft.docx-final". Row 0 keeps its name, which shows that the two fields don't share an
    // edit.
    EXPECT_EQ(state.close.review->rows[1].name, "Draft.docx-final");
    EXPECT_EQ(state.close.review->rows[0].name, "Letter.docx");
    EXPECT_FALSE(state.close.pending_action);
}

TEST(CloseDialog, TheErrorLineAndTheArabicLayout)
{
    DialogFrames frames;
    AppState state = review_state();
    frames.frame(state);
    EXPECT_FALSE(DialogFrames::child("document-close-error")) << "no error, no error area";
    state.close.review->error = std::string(2000, 'x') + " the save failed";
    // Drawn twice so that the area's size is read once its layout has settled.
    frames.frame(state);
    frames.frame(state);
    const ImGuiWindow* error = DialogFrames::child("document-close-error");
    ASSERT_TRUE(error);
    EXPECT_LE(error->Size.y, 64.0f) << "a long error scrolls inside its area";
    EXPECT_TRUE(DialogFrames::child("document-close-grid-ltr"));

    AppState arabic = review_state("ar");
    frames.frame(arabic);
    frames.frame(arabic);
    EXPECT_TRUE(DialogFrames::child("document-close-grid-rtl")) << "each direction keeps its own scroll memory";
    // Gives a widget's left edge. It reads through the result of find unchecked, so each id passed
    // must have been drawn in the last Arabic frame.
    const auto x = [&](std::string_view id) { return DialogFrames::find(arabic, id)->rect.min.x; };
    EXPECT_LT(x("close.dontSave:0"), x("close.later:0")) << "the check boxes are the leftmost column";
    EXPECT_LT(x("close.later:0"), x("close.save:0"));
    EXPECT_GT(x("close.ok"), x("close.saveAll")) << "the buttons run from right to left";
    EXPECT_GT(x("close.saveAll"), x("close.cancel"));
    EXPECT_GT(x("close.ok"), x("close.save:0")) << "the row starts at the right edge";
}

}
}
