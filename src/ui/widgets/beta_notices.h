#pragma once

// The marks of features that are not final yet: the "Beta" and "Draft" badges, the accuracy
// notices with the error rates our tests measured, and the "Report a problem" button. Each is one
// label (or button) drawn at the cursor of the current window and keeps nothing between frames.

#include <cstdint>

namespace calvera::ui {

// How mature an annotated feature is; only the beta stage is marked.
enum class ReleaseStage : std::uint8_t { Beta = 2 };

// "Beta" in the strong text colour; nothing for another stage.
void beta_badge(ReleaseStage stage);
// "Draft" in the weak text colour; nothing for another stage.
void draft_badge(ReleaseStage stage);
// The case labels' error rates; drawn whatever the stage.
void case_label_notice();
// The roles' error rates; nothing for another stage.
void role_accuracy_notice(ReleaseStage stage);
// The ending offers' error rate; drawn whatever the stage.
void ending_offer_notice();
// True in the frame the button is clicked or activated; false, with no space taken, for another
// stage. Opens nothing itself: the caller starts its own report.
[[nodiscard]] bool report_problem_button(ReleaseStage stage);

}
