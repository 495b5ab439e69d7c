#pragma once

// The "Local feedback" section of the Advanced options: the opt-in to keeping local counts for
// rules and templates, what it means, and, while it is on, the button that shows the batch an
// export would write.

namespace calvera::ui {

struct AppState;
namespace options_ui {
class PageUi;
}

void local_feedback_section(AppState& state, options_ui::PageUi& ui);

}
