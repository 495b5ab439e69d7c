#pragma once

// The Page Setup dialog: margins, orientation, paper, mirror margins, document grid, section
// direction and vertical alignment of the caret's section. OK runs its layout commands as one
// undo step, or none of them: the first that fails puts the session back as it was.

#include "json/value.h"
#include "ui/dialogs/dialog.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calvera::ui {

struct AppState;

[[nodiscard]] Dialog page_setup_dialog_for_caret(AppState& state);

using PlanStep = std::pair<std::string, json::Value>;

// The paper, orientation and margin commands in an order that keeps the margins on the page after
// each of them; the error text when the new margins leave no room on the new paper.
struct PagePlan {
    std::vector<PlanStep> steps;
    std::string error;
};
[[nodiscard]] PagePlan page_setup_plan(const AppState& state, const json::Value& form);

// The plan with mirror margins, the grid, the direction and the alignment added, run as one undo
// step; the error text of the first command that failed (the session then as before), or empty.
[[nodiscard]] std::string apply_page_setup(AppState& state, const json::Value& form, std::vector<PlanStep> steps);

// The named paper a page of `width` by `height` points is, in either orientation, to within half a
// point; none for a size no paper has, and none while the form says the size is custom.
[[nodiscard]] std::optional<std::string_view> named_paper_size(float width, float height, bool custom);

bool page_setup_dialog_body(AppState& state, Dialog& dialog);

}
