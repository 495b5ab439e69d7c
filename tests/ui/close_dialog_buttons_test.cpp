/*
 * Clicks the buttons of the Close documents dialog in toolkit frames without a window, and checks
 * what each leaves in close.pending_action. A button only records a kind and a row there for the
 * flow to act on. While the review is busy the same clicks must record nothing, and the buttons
 * must be drawn disabled.
 */
#include "ui/dialogs/close_dialog.h"

#include "close_dialog_fixtures.h"
#include "ui/frame/app_state.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <optional>
#include <string>

namespace calvera::ui {
namespace {

using namespace close_dialog_fixtures;

TEST(CloseDialog, ButtonsReportTheirActionOnlyWhileTheFlowIsFree)
{
    struct Case {
        std::string widget;
        bool busy;
        std::optional<CloseDialogActionKind> action;
        // Compared only when an action is expected: browse on the second row gives 1, and buttons
        // for the whole dialog give 0.
        std::size_t row;
    };
    const Case cases[] = {
        {"close.ok", false, CloseDialogActionKind::Apply, 0},
        {"close.saveAll", false, CloseDialogActionKind::SaveAll, 0},
        {"close.later", false, CloseDialogActionKind::Later, 0},
        {"close.cancel", false, CloseDialogActionKind::Cancel, 0},
        {"close.browse:1", false, CloseDialogActionKind::BrowseSaveAs, 1},
        {"close.ok", true, std::nullopt, 0},
        {"close.cancel", true, std::nullopt, 0},
        {"close.browse:0", true, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.widget + (c.busy ? " busy" : ""));
        DialogFrames frames;
        AppState state = review_state();
        // Set before the click, since click() draws all its own frames from the state as it
        // stands.
        state.close.review->busy = c.busy;
        frames.click(state, c.widget);
        // Asserted, not just expected, because kind and row are read through the optional below.
        ASSERT_EQ(state.close.pending_action.has_value(), c.action.has_value());
        if (c.action) {
            EXPECT_EQ(state.close.pending_action->kind, *c.action);
            EXPECT_EQ(state.close.pending_action->row, c.row);
        }
        EXPECT_EQ(DialogFrames::find(state, c.widget)->enabled, !c.busy);
        // Busy or not, what the dialog says stays on show.
        EXPECT_TRUE(DialogFrames::find(state, "close.save:0"));
        EXPECT_TRUE(state.close.review->rows[0].row_choice == RowChoice::Save) << "no button changes a row";
    }
}

}
}
